// 拼音：全拼与首字母的取字规则、汉字按词读、码位表的转写、回退规则；不带表的构建里只剩回退规则。
#include "测试/测试辅助.hpp"
#include "运行时支持库/原生/拼音.hpp"

namespace {
struct 拼音例 {
  std::string 输入, 全拼, 首字母;
};

std::string 全拼(const std::string &s) { return 文本(禾语_字符串转无调拼音(串(s))); }
std::string 首字母(const std::string &s) { return 文本(禾语_字符串转拼音首字母(串(s))); }
std::string 回退(const std::string &s) { return 文本(拉丁拼写回退(串(s))); }
}  // namespace

TEST(拼音, 码位表的转写) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  const 拼音例 例[] = {
      {"终端", "zhongduan", "zd"},
      {"组队", "zudui", "zd"},
      {"中文", "zhongwen", "zw"},
      {"组织度", "zuzhidu", "zzd"},
      {"文档", "wendang", "wd"},
      {"ABC-12 x", "abc12x", "a1x"},
      {"😀", "", ""},
      {"", "", ""},
      // 汉字的音节与左右的字母隔开。
      {"a中b", "azhongb", "azb"},
      {"中a文", "zhongawen", "zaw"},
      {"v2版本", "v2banben", "vbb"},
      // 其他文字的拼写接着左右的字母。
      {"αβγ", "abg", "a"},
      {"Привет", "privet", "p"},
      {"ひらがな", "hiragana", "h"},
      {"カタカナ", "katakana", "k"},
      {"한국어", "hangugeo", "h"},
      {"Café", "cafe", "c"},
      {"straße", "strasse", "s"},
      // 补充平面的表意文字。
      {"𠀀", "he", "h"},
      {"a𠀀", "ahe", "ah"},  // 紧跟字母也有自己的首字母
      // 表里没有的字符与不合法的字节是分隔。
      {"a😀b", "ab", "ab"},
      {"a\xFF" "b", "ab", "ab"},
      {"a\xE4\xB8" "b", "ab", "ab"},
      {"\xED\xA0\x80x", "x", "x"},
  };
  for (auto &e : 例) {
    EXPECT_EQ(全拼(e.输入), e.全拼) << e.输入;
    EXPECT_EQ(首字母(e.输入), e.首字母) << e.输入;
  }
}

TEST(拼音, 汉字按词读) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  const 拼音例 例[] = {
      // 多音字随词读。
      {"银行", "yinhang", "yh"},
      // 最长（八字）的词也要试：「中国人民银行总行」在前，「行为」就不成词。
      {"中国人民银行总行为", "zhongguorenminyinhangzonghangwei", "zgrmyhzhw"},
      {"重庆", "chongqing", "cq"},
      {"音乐", "yinyue", "yy"},
      {"地图", "ditu", "dt"},
      {"地址", "dizhi", "dz"},
      {"了解", "liaojie", "lj"},
      {"长城", "changcheng", "cc"},
      {"长大", "zhangda", "zd"},
      {"长期", "changqi", "cq"},
      {"行业", "hangye", "hy"},
      {"首都", "shoudu", "sd"},
      {"重新", "chongxin", "cx"},
      {"调整", "tiaozheng", "tz"},
      {"银行行长", "yinhanghangzhang", "yhhz"},
      {"银行对账", "yinhangduizhang", "yhdz"},
      {"重庆旅行", "chongqingluxing", "cqlx"},
      {"重启服务", "chongqifuwu", "cqfw"},
      // 一字的段读最常见的音。
      {"地", "di", "d"},
      {"的", "de", "d"},
      {"行", "xing", "x"},
      {"了", "le", "l"},
      // 段里不在词里的多音字按邻字读，没有邻字可依时读最常见的音；单用为主的字（的 都）读最常见的音。
      {"两重", "liangchong", "lc"},
      {"乐界", "yuejie", "yj"},
      {"我的文档", "wodewendang", "wdwd"},
      {"大家都来", "dajiadoulai", "djdl"},
      {"很长", "henchang", "hc"},
      {"都没", "doumei", "dm"},
      // 繁体按简体读。
      {"銀行", "yinhang", "yh"},
      {"重慶", "chongqing", "cq"},
      {"音樂", "yinyue", "yy"},
      {"地圖", "ditu", "dt"},
      {"長城", "changcheng", "cc"},
      {"長大", "zhangda", "zd"},
      {"行業", "hangye", "hy"},
      {"銀行行長", "yinhanghangzhang", "yhhz"},
      {"銀行對賬", "yinhangduizhang", "yhdz"},
      {"終端", "zhongduan", "zd"},
      {"乾坤", "qiankun", "qk"},
      {"乾燥", "ganzao", "gz"},
      // 汉字段被其他字节隔开，各段自己切分。
      {"报告2026.txt", "baogao2026txt", "bg2t"},
      {"重庆-行程.md", "chongqingxingchengmd", "cqxcm"},
      {"重启服务v2", "chongqifuwuv2", "cqfwv"},
      {"长 大", "changda", "cd"},
      {"行😀长", "xingchang", "xc"},
      // 词表外的汉字照码位表读，也把段隔开。
      {"重𠀀庆", "zhongheqing", "zhq"},
  };
  for (auto &e : 例) {
    EXPECT_EQ(全拼(e.输入), e.全拼) << e.输入;
    EXPECT_EQ(首字母(e.输入), e.首字母) << e.输入;
  }
}

TEST(拼音, 很长的汉字段分块读) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  std::string 长, 期望;
  for (int i = 0; i < 300; ++i) {
    长 += "银行";
    期望 += "yinhang";
  }
  EXPECT_EQ(全拼(长), 期望);
}

TEST(拼音, 回退规则) {
  const std::pair<std::string, std::string> 例[] = {
      {"", ""},
      {"ABC-12 x", "abc12x"},
      {"终端", ""},
      {"a终b", "ab"},
      {"a\xE4" "bcd", "ad"},     // 三字节的首字节连同其后两个字节一起跳过
      {"a\xC3", "a"},            // 跳过越过结尾时停在结尾
      {"x\x80y\xF0zzzw", "xyw"}, // 孤立续字节跳一个，四字节首字节跳四个
  };
  for (auto &[输入, 期望] : 例) EXPECT_EQ(回退(输入), 期望) << 输入;
}

TEST(拼音, 不带码位表时两者都是回退结果) {
  if (有拼音表) GTEST_SKIP() << "带码位表的构建";
  for (std::string s : {"终端", "ABC-12 x", "😀", "", "a中b"}) {
    EXPECT_EQ(全拼(s), 回退(s)) << s;
    EXPECT_EQ(首字母(s), 回退(s)) << s;
  }
  EXPECT_EQ(首字母("ABC-12 x"), "abc12x");
  EXPECT_EQ(全拼("终端"), "");
}

TEST(拼音, 长文本按需回收) {
  std::string 长, 期望;
  for (int i = 0; i < (压力回收 ? 200 : 50000); ++i) {
    长 += "禾语终端 ab";
    期望 += 有拼音表 ? "heyuzhongduanab" : "ab";
  }
  保留格(0) = 串(长);
  保留格(1) = 禾语_字符串转无调拼音(保留格(0));
  EXPECT_EQ(文本(保留格(1)), 期望);
}
