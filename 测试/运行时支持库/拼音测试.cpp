// 拼音：全拼与首字母的取字规则、汉字按词读、码位表的转写、回退规则；不带表的构建里只剩回退规则。
#include <random>

#include "测试/测试辅助.hpp"
#include "运行时支持库/原生/拼音.hpp"

namespace {
struct 拼音例 {
  std::string 输入, 全拼, 首字母;
};

// These helpers return std::string copies, so their results stay valid however the runtime heap
// changes later.
std::string 全拼(const std::string &s) { return 文本(禾语_字符串转无调拼音(串(s))); }
std::string 首字母(const std::string &s) { return 文本(禾语_字符串转拼音首字母(串(s))); }
// Calls the fallback directly, so its rules can be checked even in a build that has the table.
std::string 回退(const std::string &s) { return 文本(拉丁拼写回退(串(s))); }

// 不可见与非 ASCII 字节写成 \xNN，失败时看得出输入。
std::string 可见(const std::string &s) {
  std::string r;
  // The unsigned type matters: a signed 0xFF would be widened to a negative int and printed with
  // eight hex digits, too long for the buffer.
  for (unsigned char c : s) {
    char 格[8];
    std::snprintf(格, sizeof 格, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    r += 格;
  }
  return r;
}

// 一遍得出的两式与分别转的逐字节相同。
void 比两式(const std::string &s) {
  值 对 = 禾语_字符串转拼音两式(串(s));
  // Both texts are copied out before 全拼 and 首字母 make further runtime calls, so 对 is not used after
  // they allocate.
  std::string 全 = 文本(元组元素(对, 0)), 首 = 文本(元组元素(对, 1));
  EXPECT_EQ(全, 全拼(s)) << 可见(s);
  EXPECT_EQ(首, 首字母(s)) << 可见(s);
}

std::string 连写(const std::string &片, int 次) {
  std::string r;
  for (int i = 0; i < 次; ++i) r += 片;
  return r;
}
}  // namespace

TEST(拼音, 码位表的转写) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  // For initials, each Chinese character gives its own letter while an unbroken run of other
  // letters or digits gives only its first. "ABC-12 x" has three runs and yields a1x; "v2版本"
  // yields v for the run, then b and b.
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
  // Words are found first, and each character takes its reading from the word holding it: 银行行长
  // divides into 银行 and 行长, giving hang, hang, zhang. Any byte that is not part of the segment
  // ends it, so "长 大" reads changda although 长大 reads zhangda.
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

// 台湾写法把 着 写作 著：含 着 的词换成 著 也照 着 读；本来写 著 的词（著名 显著）不变。
TEST(拼音, 台湾写法的著按着读) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  // One character covers four readings here: zhe in 隨著, zhuo in 著手, zhao in 著急 and zhu in 著名.
  // Standing alone it falls to zhu, so the other three depend on the word being recognised.
  const 拼音例 例[] = {
      {"隨著", "suizhe", "sz"},     {"随着", "suizhe", "sz"},     {"著手", "zhuoshou", "zs"},
      {"着手", "zhuoshou", "zs"},   {"著急", "zhaoji", "zj"},     {"着急", "zhaoji", "zj"},
      {"看著", "kanzhe", "kz"},     {"意味著", "yiweizhe", "ywz"}, {"執著", "zhizhuo", "zz"},
      {"著名", "zhuming", "zm"},    {"顯著", "xianzhu", "xz"},    {"显著", "xianzhu", "xz"},
      {"著作", "zhuzuo", "zz"},     {"土著", "tuzhu", "tz"},      {"著", "zhu", "z"},
      {"隨著音樂", "suizheyinyue", "szyy"},
  };
  for (auto &e : 例) {
    EXPECT_EQ(全拼(e.输入), e.全拼) << e.输入;
    EXPECT_EQ(首字母(e.输入), e.首字母) << e.输入;
  }
}

// 々 紧跟汉字时当那个字读（也接着按词读）；跟在别的字符后或打头时什么也不是。
TEST(拼音, 叠字符读作前一个字) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  // A run of marks keeps repeating the same character, so 人々々 gives ren three times. A space is
  // enough to break the link, and "人 々" gives only ren.
  const 拼音例 例[] = {
      {"人々", "renren", "rr"},     {"日々", "riri", "rr"},        {"時々", "shishi", "ss"},
      {"时々", "shishi", "ss"},     {"人々々", "renrenren", "rrr"}, {"日々是好日", "ririshihaori", "rrshr"},
      {"𠀀々", "hehe", "hh"},       {"々", "", ""},                {"a々", "a", "a"},
      {"1々b", "1b", "1b"},          {"人 々", "ren", "r"},
  };
  for (auto &e : 例) {
    EXPECT_EQ(全拼(e.输入), e.全拼) << e.输入;
    EXPECT_EQ(首字母(e.输入), e.首字母) << e.输入;
  }
  // 分块读的段切在 々 之前：它仍当前一个字读。
  std::string 长, 期望;
  // With 128 characters in front, the mark is the 129th and would open a new block, where its
  // predecessor is no longer in the same block.
  for (int i = 0; i < 128; ++i) {
    长 += "人";
    期望 += "ren";
  }
  EXPECT_EQ(全拼(长 + "々"), 期望 + "ren");
}

// 紧跟阿拉伯数字或数词、落单的多音字按数后读法（量词）；成词的照词读。
TEST(拼音, 数字之后的量词) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  // 行 reads hang after 3 or 十, but a word still wins: 3行业 takes hangye and 3行动 takes xingdong. 五行
  // is itself a word and stays wuxing, and a letter in front, as in a行, does not count as a
  // number.
  const 拼音例 例[] = {
      {"第3行.txt", "di3hangtxt", "d3ht"}, {"3行3列", "3hang3lie", "3h3l"}, {"第十行", "dishihang", "dsh"},
      {"兩行", "lianghang", "lh"},         {"5重", "5chong", "5c"},          {"第2重", "di2chong", "d2c"},
      {"3匙", "3chi", "3c"},               {"3行业", "3hangye", "3hy"},     {"3行动", "3xingdong", "3xd"},
      {"第3行程", "di3xingcheng", "d3xc"}, {"五行", "wuxing", "wx"},         {"行", "xing", "x"},
      {"a行", "axing", "ax"},
  };
  for (auto &e : 例) {
    EXPECT_EQ(全拼(e.输入), e.全拼) << e.输入;
    EXPECT_EQ(首字母(e.输入), e.首字母) << e.输入;
  }
}

// 落单的多音字，邻字也落单、又不是单用的字时，两字按表外的两字词读：照它在两字词里的位置。
TEST(拼音, 落单的字按在两字词里的位置读) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  // 泊 alone reads po, yet in first place, as in 泊港, it reads bo. 长 in second place reads zhang in
  // 港长, while 很长 keeps chang.
  const 拼音例 例[] = {
      {"泊港", "bogang", "bg"},       {"泊區", "boqu", "bq"},         {"港长", "gangzhang", "gz"},
      {"港長", "gangzhang", "gz"},    {"很长", "henchang", "hc"},     {"很長", "henchang", "hc"},
      {"湖泊", "hupo", "hp"},         {"泊", "po", "p"},
  };
  for (auto &e : 例) {
    EXPECT_EQ(全拼(e.输入), e.全拼) << e.输入;
    EXPECT_EQ(首字母(e.输入), e.首字母) << e.输入;
  }
}

// 校正表改过的词（数据里读错的多音字）。
TEST(拼音, 校正过的读音) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  // Some rows go the opposite way from the 著 test above: in 显着 and 鸿篇巨着 the character 着 is read
  // zhu, as if 著 had been written. Simplified and traditional spellings of a word must give the
  // same result.
  const 拼音例 例[] = {
      {"着丝点", "zhuosidian", "zsd"},      {"著絲點", "zhuosidian", "zsd"},   {"一着", "yizhao", "yz"},
      {"棋输先着", "qishuxianzhao", "qsxz"}, {"显着", "xianzhu", "xz"},        {"顯着", "xianzhu", "xz"},
      {"鸿篇巨着", "hongpianjuzhu", "hpjz"}, {"著迷", "zhaomi", "zm"},         {"标志著", "biaozhizhe", "bzz"},
      {"標志著", "biaozhizhe", "bzz"},       {"呼么喝六", "huyaoheliu", "hyhl"},
  };
  for (auto &e : 例) {
    EXPECT_EQ(全拼(e.输入), e.全拼) << e.输入;
    EXPECT_EQ(首字母(e.输入), e.首字母) << e.输入;
  }
}

TEST(拼音, 很长的汉字段分块读) {
  if (!有拼音表) GTEST_SKIP() << "不带码位表的构建";
  std::string 长, 期望;
  // The segment is 600 characters, well past the 128 at which reading is split. 行 on its own reads
  // xing, so cutting a 银行 in half at a block edge could show up in the result.
  for (int i = 0; i < 300; ++i) {
    长 += "银行";
    期望 += "yinhang";
  }
  EXPECT_EQ(全拼(长), 期望);
}

TEST(拼音, 回退规则) {
  // The lead byte alone decides how far to skip, without checking the bytes after it, so 0xE4
  // takes b and c with it and leaves "ad". That literal is split because b, c and d are themselves
  // hex digits.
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
  // Without the table, initials are not shortened: "ABC-12 x" gives abc12x for both forms instead
  // of a1x. Text made only of Chinese characters gives an empty string.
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
    // Each 15-byte piece yields 15 letters with the table and 2 without, so the output length
    // depends heavily on the build.
    期望 += 有拼音表 ? "heyuzhongduanab" : "ab";
  }
  保留格(0) = 串(长);
  // Input and result both live in slots, because the conversion allocates while it still needs its
  // argument.
  保留格(1) = 禾语_字符串转无调拼音(保留格(0));
  EXPECT_EQ(文本(保留格(1)), 期望);
}

TEST(拼音, 两式一遍与分别转逐字节相同) {
  // No expected text is listed: each input is judged only by whether one pass agrees with two
  // separate conversions. 127 中 followed by 银行 put 银 at place 128 and 行 at 129, so the word
  // straddles the split; 64 银行 fill a block exactly, and 行长 opens the next.
  const std::string 难例[] = {
      "", "a", "终端", "ABC-12 x", "v2版本", "a中b",
      // 不合法的字节：孤立的续字节、截断的序列、代理区、超出码位上限、过长编码。
      "\xFF", "\x80" "abc", "中\xE4\xB8", "\xE4\xB8" "中", "\xED\xA0\x80x", "\xF4\x90\x80\x80" "行",
      "\xC0\xAF" "长", "a\xFF" "b",
      // 々 紧跟汉字时当那个汉字读，别处是分隔。
      "人々", "々", "a々", "人々々", "時々刻々", "々行", "中\xFF々",
      // 数字后的量词。
      "第3行", "3行", "三行", "2重", "第3行数据", "12长", "v3.2行",
      // 繁体、台湾写法。
      "銀行行長", "隨著", "著名", "乾坤", "乾燥", "終端機",
      // 其他文字、表外的字、补充平面。
      "Привет中文", "한국어abc", "ひらがな行", "𠀀", "a𠀀b", "重𠀀庆", "行😀长", "Café长",
      // 超过 128 字的段切开读；全拼超过 256 字节走再转一遍的路。
      连写("中", 129), 连写("中", 127) + "银行", 连写("中", 128) + "行", 连写("重庆", 150), 连写("银行", 64) + "行长",
      连写("a", 300), 连写("a中", 200), 连写("長", 300) + "々",
  };
  for (const std::string &s : 难例) 比两式(s);

  // 随机拼出的串：汉字（多音、繁体、々）、数字、字母、其他文字、不合法字节，偶尔接一段超过 128 字的汉字。
  const std::string 片[] = {"中",  "行",  "长",  "重", "银",  "庆", "乐",  "着",  "著",  "的",   "很",    "都",
                           "銀",  "長",  "々",  "第", "三",  "0",  "7",   "a",   "Z",   "-",    " ",     ".",
                           "Ж",   "ひ",  "한",  "é",  "😀",  "𠀀", "\xFF", "\x80", "\xE4", "\xE4\xB8", "\xC0\xAF", "泊",
                           "港",  "地",  "图",  "调", "整",  "了", "解",  "个",  "张",  "匙",   "都没",  "音乐"};
  // The generator is local with a fixed seed, so the same cases come up regardless of which other
  // tests ran.
  std::mt19937 随机(20261222);
  const int 个数 = 压力回收 ? 300 : 4000;
  for (int i = 0; i < 个数; ++i) {
    std::string s;
    // Draws 0 to 23 pieces, so empty strings occur as well. Broken sequences may land next to
    // valid characters, which tests resuming after bad bytes.
    for (int k = static_cast<int>(随机() % 24); k > 0; --k) s += 片[随机() % std::size(片)];
    // About one string in sixteen gets 120 to 199 further characters, a length on both sides of
    // the 128 split. The first 14 entries of 片 are all single Chinese characters, so the added
    // stretch is unbroken; reordering that array means adjusting the 14.
    if (随机() % 16 == 0)
      for (int k = 120 + static_cast<int>(随机() % 80); k > 0; --k) s += 片[随机() % 14];
    比两式(s);
  }
}
