// 字符串术：按字符计的定义与「拆成通字符列再做列操作」的定义逐一对照（任意字节，含不合法的 UTF-8），
// 另有各定义的边界情形、转义、表示与失败。
#include <optional>
#include <random>

#include "标准库/数据结构/字符串术.hpp"
#include "测试/测试辅助.hpp"
#include "运行时支持库/原生/字符串.hpp"
#include "运行时支持库/原生/拼音.hpp"

namespace 术 = 标准库::数据结构::字符串术;

namespace {
using 字符列 = std::vector<std::string>;

// 不动的静态串：字面量一直有效；std::string 的须活到调用结束。
值 静(const char *s) { return 静态串值(s); }
值 静(const std::string &s) { return 静态串值(s.c_str(), s.size()); }

// —— 对照模型：照列操作的定义在通字符列上做 ——
字符列 拆(const std::string &s) {
  字符列 出;
  for (size_t i = 0; i < s.size(); ++i) {
    // A byte opens a new character unless its top two bits are 10. The first byte opens one in any
    // case, so a leading \x80 stands alone, while a\x80 is a single character.
    if (i == 0 || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) 出.emplace_back();
    出.back() += s[i];
  }
  return 出;
}
// Joins from 起 up to, but not including, 止; a 起 past the end gives an empty text.
std::string 拼(const 字符列 &列, size_t 起 = 0, size_t 止 = SIZE_MAX) {
  std::string s;
  for (size_t i = 起; i < 列.size() && i < 止; ++i) s += 列[i];
  return s;
}
// 位 must not exceed the length of 列, because the unsigned subtraction would wrap.
bool 以起(const 字符列 &前缀, const 字符列 &列, size_t 位 = 0) {
  if (前缀.size() > 列.size() - 位) return false;
  for (size_t i = 0; i < 前缀.size(); ++i)
    if (前缀[i] != 列[位 + i]) return false;
  return true;
}
bool 以终(const 字符列 &后缀, const 字符列 &列) {
  return 后缀.size() <= 列.size() && 以起(后缀, 列, 列.size() - 后缀.size());
}
// Both directions scan from the left: one stops at the first match, the other keeps overwriting 得
// and ends with the last. 单字 may hold several characters; when empty it matches at each position,
// so abc gives 0 or 2, and an empty text gives nothing.
std::optional<int64_t> 模型搜索(bool 从左, const std::string &单字, const std::string &串) {
  字符列 列 = 拆(串), 字 = 拆(单字);
  std::optional<int64_t> 得;
  for (size_t i = 0; i < 列.size(); ++i) {
    if (以起(字, 列, i)) {
      得 = static_cast<int64_t>(i);
      if (从左) break;
    }
  }
  return 得;
}
// Matches are taken from the left without overlap, so aaa with aa replaced by b gives ba. 查找值 must
// not be empty, or i would never advance.
std::string 模型替换(const std::string &原先, const std::string &查找值, const std::string &替换后) {
  字符列 列 = 拆(原先), 查 = 拆(查找值);
  std::string 出;
  for (size_t i = 0; i < 列.size();) {
    if (以起(查, 列, i)) {
      出 += 替换后;
      i += 查.size();
    } else {
      出 += 列[i++];
    }
  }
  return 出;
}
// Taking the earliest match for each query character leaves the longest rest for the following
// ones. Stepping j past a match keeps one target character from serving twice.
bool 模型模糊(const std::string &查询, const std::string &目标) {
  字符列 查 = 拆(查询), 目 = 拆(目标);
  size_t j = 0;
  for (auto &c : 查) {
    while (j < 目.size() && 目[j] != c) ++j;
    if (j == 目.size()) return false;
    ++j;
  }
  return true;
}

// Constructor 2 is the empty case; otherwise field 0 holds the number.
std::optional<int64_t> 可选整数(值 v) {
  if (构造编号(v) == 2) return std::nullopt;
  return 取整数(字段(v, 0));
}

// The fixed seed gives the same texts again when the same tests run in the same order.
std::mt19937_64 随机源(7);
// 字母表里有 ASCII、多字节字符、孤立续字节、半个字符与 0xFF，分隔出各种边界情形。
const std::vector<std::string> 碎片 = {"a", "b", "/", "中", "文", "\x80", "\xE4\xB8", "\xFF", "「", "：", "\n"};
// 最长 counts pieces, not bytes: with pieces of up to 3 bytes, 随机串(8) can reach 24 bytes.
std::string 随机串(size_t 最长) {
  std::string s;
  size_t n = 随机源() % (最长 + 1);
  for (size_t i = 0; i < n; ++i) s += 碎片[随机源() % 碎片.size()];
  return s;
}
int 轮数() { return 压力回收 ? 150 : 3000; }
}  // namespace

TEST(字符串术, 同一函数的几个名字) {
  EXPECT_EQ(术::获取字符.载荷, 术::串转通字符.载荷);
  EXPECT_EQ(术::合并.载荷, 术::通字符转串.载荷);
  EXPECT_EQ(术::串组合并.载荷, 术::通字符转串.载荷);
  EXPECT_EQ(术::串相等.载荷, 术::字符串相等吗.载荷);
  EXPECT_EQ(术::字符串相等.载荷, 术::字符串相等吗.载荷);
}

TEST(字符串术, 通字符拆开拼回) {
  auto 元素 = 列元素(应用(术::串转通字符, {静("中文")}));
  ASSERT_EQ(元素.size(), 2u);
  EXPECT_EQ(文本(元素[0]), "中");
  EXPECT_EQ(文本(元素[1]), "文");
  EXPECT_TRUE(列元素(应用(术::串转通字符, {静("")})).empty());
  EXPECT_EQ(取整数(应用(术::串长度, {静("中文")})), 2);
  EXPECT_EQ(取整数(应用(术::字节长度, {静("中文")})), 6);
  EXPECT_EQ(文本(应用(术::通字符转串, {列({})})), "");
  EXPECT_EQ(文本(应用(术::通字符转串, {列({静("长一些的"), 静(""), 静("串")})})), "长一些的串");
  for (int 轮 = 0; 轮 < 轮数(); ++轮) {
    std::string s = 随机串(20);
    // The list is used again after further calls that may collect, so it is held in a kept slot.
    保留格(0) = 应用(术::串转通字符, {静(s)});
    std::vector<std::string> 字;
    for (值 c : 列元素(保留格(0))) 字.push_back(文本(c));
    ASSERT_EQ(字, 拆(s));
    ASSERT_EQ(文本(应用(术::通字符转串, {保留格(0)})), s);
    ASSERT_EQ(取整数(应用(术::串长度, {静(s)})), static_cast<int64_t>(拆(s).size()));
  }
}

TEST(字符串术, 间合与串组相等) {
  // The separator goes only between items: two empty texts still give one 、, a single item gives
  // none.
  struct { std::vector<const char *> 串们; const char *得; } 间合例[] = {
      {{}, ""}, {{"甲"}, "甲"}, {{"甲", "乙", "丙"}, "甲、乙、丙"}, {{"", ""}, "、"},
  };
  for (auto &e : 间合例) {
    std::vector<值> 元素;
    for (auto s : e.串们) 元素.push_back(静(s));
    EXPECT_EQ(文本(应用(术::间合, {静("、"), 列(元素)})), e.得);
  }
  EXPECT_EQ(文本(应用(术::间合, {静("，"), 列({})})), "");
  struct { std::vector<const char *> 甲, 乙; bool 等; } 相等例[] = {
      {{}, {}, true}, {{"a"}, {"a"}, true}, {{"a"}, {"a", "b"}, false}, {{"a", "b"}, {"a"}, false},
      {{"a", "b"}, {"a", "c"}, false}, {{"中"}, {"中"}, true},
  };
  for (auto &e : 相等例) {
    std::vector<值> 甲, 乙;
    for (auto s : e.甲) 甲.push_back(静(s));
    for (auto s : e.乙) 乙.push_back(静(s));
    EXPECT_EQ(取爻(应用(术::串组相等, {列(甲), 列(乙)})), e.等);
  }
}

TEST(字符串术, 按字符的判断与列定义一致) {
  for (int 轮 = 0; 轮 < 轮数(); ++轮) {
    std::string 甲 = 随机串(3), 乙 = 随机串(8);
    // Unrelated random texts seldom match, so two rounds in three cut 甲 from the start or end of
    // 乙. The cut is by byte and may fall inside a character.
    if (轮 % 3 == 0) 甲 = 乙.substr(0, 随机源() % (乙.size() + 1));
    if (轮 % 3 == 1) 甲 = 乙.substr(随机源() % (乙.size() + 1));
    SCOPED_TRACE(::testing::Message() << "甲=" << ::testing::PrintToString(甲) << " 乙=" << ::testing::PrintToString(乙));
    ASSERT_EQ(取爻(应用(术::串开头是它吗, {静(甲), 静(乙)})), 以起(拆(甲), 拆(乙)));
    ASSERT_EQ(取爻(应用(术::串结尾是它吗, {静(甲), 静(乙)})), 以终(拆(甲), 拆(乙)));
    // Substrings are compared by bytes, unlike prefixes and suffixes: \x80 is found in a\x80
    // although it is no separate character there.
    ASSERT_EQ(取爻(应用(术::是子字符串吗, {静(甲), 静(乙)})), 乙.find(甲) != std::string::npos);
    ASSERT_EQ(取爻(应用(术::串是模糊子序列吗, {静(甲), 静(乙)})), 模型模糊(甲, 乙));
    bool 含 = false;
    // Only the first byte of each character counts, so a\x80 is reported as having no non-ASCII
    // character.
    for (auto &c : 拆(乙)) 含 = 含 || static_cast<unsigned char>(c[0]) > 127;
    ASSERT_EQ(取爻(应用(术::串含非阿斯基字符吗, {静(乙)})), 含);
    for (bool 从左 : {true, false}) {
      ASSERT_EQ(可选整数(应用(术::搜索单个, {爻值(从左), 静(甲), 静(乙)})), 模型搜索(从左, 甲, 乙)) << 从左;
    }
    std::string 换 = 随机串(2);
    // The model cannot advance on an empty search text; the table in 查找替换 covers that case.
    if (!甲.empty()) {
      ASSERT_EQ(文本(应用(术::串查找替换, {静(乙), 静(甲), 静(换)})), 模型替换(乙, 甲, 换));
    }
  }
}

TEST(字符串术, 按字符的切取与列定义一致) {
  for (int 轮 = 0; 轮 < 轮数(); ++轮) {
    std::string 甲 = 随机串(3), 乙 = 随机串(8);
    字符列 前 = 拆(甲), 列 = 拆(乙);
    SCOPED_TRACE(::testing::Message() << "甲=" << ::testing::PrintToString(甲) << " 乙=" << ::testing::PrintToString(乙));
    // 结果在下一次调用之前就转成 C++ 文本（下一次调用可能回收）。
    auto 取文本 = [](应用结果 r) { return r.异常 ? "异常：" + *r.异常 : 文本(r.返回值); };
    std::string 开头 = 取文本(试应用(术::去除串开头, {静(甲), 静(乙)}));
    std::string 结尾 = 取文本(试应用(术::去除串结尾, {静(甲), 静(乙)}));
    // Removal goes by count: as many characters are dropped as 甲 has, matching or not, and only a
    // 乙 with fewer characters fails.
    if (前.size() > 列.size()) {
      ASSERT_EQ(开头, "异常：索引异常");
      ASSERT_EQ(结尾, "异常：索引异常");
    } else {
      ASSERT_EQ(开头, 拼(列, 前.size()));
      ASSERT_EQ(结尾, 拼(列, 0, 列.size() - 前.size()));
    }
    // Both numbers run from -2 to 9 while 乙 has at most 8 characters, so starts before and past
    // the text both occur.
    int64_t 起 = static_cast<int64_t>(随机源() % 12) - 2, 止 = static_cast<int64_t>(随机源() % 12) - 2;
    auto 子 = 试应用(术::获取子字符串, {整数值(起), 整数值(止), 静(乙)});
    if (起 < 0 || 起 > static_cast<int64_t>(列.size())) {
      ASSERT_EQ(子.异常, "索引异常") << 起;
    } else {
      // A negative count means everything to the end: 起 3 and 止 1 give -2. SIZE_MAX is passed on
      // unchanged, because adding 起 to it would wrap.
      size_t 取数 = 止 - 起 < 0 ? SIZE_MAX : static_cast<size_t>(止 - 起);
      ASSERT_EQ(文本(子.返回值), 拼(列, 起, 取数 == SIZE_MAX ? SIZE_MAX : 起 + 取数)) << 起 << "," << 止;
    }
  }
}

TEST(字符串术, 切取的边界) {
  // A start equal to the length is allowed and gives an empty text; an end past the text is cut
  // off there.
  struct { int64_t 起, 止; const char *得; } 例[] = {{0, 2, "禾语"}, {2, 10, "终端"}, {3, 1, "端"}, {4, 4, ""}, {1, 1, ""}};
  for (auto &e : 例) EXPECT_EQ(文本(应用(术::获取子字符串, {整数值(e.起), 整数值(e.止), 静("禾语终端")})), e.得);
  EXPECT_EQ(应用得异常(术::获取子字符串, {整数值(5), 整数值(6), 静("禾语终端")}), "索引异常");
  EXPECT_EQ(应用得异常(术::获取子字符串, {整数值(-1), 整数值(2), 静("禾语终端")}), "索引异常");
  EXPECT_EQ(文本(应用(术::获取子字符串, {整数值(1), 整数值(INT64_MIN), 静("禾语终端")})), "语终端");
  EXPECT_EQ(文本(应用(术::去除串开头, {静("~"), 静("~/文档")})), "/文档");
  EXPECT_EQ(文本(应用(术::去除串开头, {静("x"), 静("~/文档")})), "/文档");
  EXPECT_EQ(应用得异常(术::去除串开头, {静("长前缀"), 静("短")}), "索引异常");
  EXPECT_EQ(文本(应用(术::去除串结尾, {静(".txt"), 静("笔记.txt")})), "笔记");
  EXPECT_TRUE(取爻(应用(术::串开头是它吗, {静(""), 静("")})));
  EXPECT_TRUE(取爻(应用(术::串结尾是它吗, {静(""), 静("abc")})));
  EXPECT_FALSE(取爻(应用(术::串开头是它吗, {静("abcd"), 静("abc")})));
  // 字节相同却不在字符边界上：a 不是 "a\x80" 这个字符的开头。
  EXPECT_FALSE(取爻(应用(术::串开头是它吗, {静("a"), 静("a\x80")})));
  EXPECT_FALSE(取爻(应用(术::串结尾是它吗, {静("\x80"), 静("a\x80")})));
}

TEST(字符串术, 搜索单个的两个方向) {
  // Positions count characters, not bytes: the slashes in 中/文/件 are at 1 and 3, though their byte
  // offsets are 3 and 7.
  struct { const char *单字, *串; std::optional<int64_t> 左, 右; } 例[] = {
      {"/", "中/文/件", 1, 3}, {"/", "中文", std::nullopt, std::nullopt}, {"", "abc", 0, 2},
      {"", "", std::nullopt, std::nullopt}, {"文件", "文件与文件", 0, 3}, {"件与件", "文件与文件", std::nullopt, std::nullopt},
  };
  for (auto &e : 例) {
    EXPECT_EQ(可选整数(应用(术::串从左搜索单个, {静(e.单字), 静(e.串)})), e.左) << e.单字 << " " << e.串;
    EXPECT_EQ(可选整数(应用(术::串从右搜索单个, {静(e.单字), 静(e.串)})), e.右) << e.单字 << " " << e.串;
  }
}

TEST(字符串术, 查找替换) {
  struct { const char *原先, *查找值, *替换后, *得; } 例[] = {
      {"aaa", "aa", "b", "ba"}, {"禾语终端", "终端", "外壳", "禾语外壳"}, {"", "a", "b", ""},
      {"abc", "", "x", "abc"}, {"aXbXc", "X", "", "abc"}, {"ab", "b", "bb", "abb"},
  };
  for (auto &e : 例)
    EXPECT_EQ(文本(应用(术::串查找替换, {静(e.原先), 静(e.查找值), 静(e.替换后)})), e.得) << e.原先;
}

TEST(字符串术, 模糊子序列与非阿斯基) {
  EXPECT_TRUE(取爻(应用(术::串是模糊子序列吗, {静(""), 静("")})));
  EXPECT_TRUE(取爻(应用(术::串是模糊子序列吗, {静("ac"), 静("abc")})));
  EXPECT_FALSE(取爻(应用(术::串是模糊子序列吗, {静("ca"), 静("abc")})));
  EXPECT_FALSE(取爻(应用(术::串是模糊子序列吗, {静("a"), 静("")})));
  EXPECT_FALSE(取爻(应用(术::串含非阿斯基字符吗, {静("")})));
  EXPECT_FALSE(取爻(应用(术::串含非阿斯基字符吗, {静("plain ascii")})));
  EXPECT_TRUE(取爻(应用(术::串含非阿斯基字符吗, {静("ascii 和中文")})));
}

TEST(字符串术, 表示串的转义) {
  // The pair 「： is itself escaped, so that it cannot be read as the start of an escape; a lone 「
  // stays as it is.
  struct { const char *串, *得; } 例[] = {
      {"", "『』"},
      {"a\nb\tc』d", "『a「：换行：」b「：制表：」c「：』：」d』"},
      {"「：x", "『「：「：：」x』"},
      {"「x「", "『「x「』"},
      {"\r『", "『\r『』"},
      {"\n\x80", "『\n\x80』"},  // 换行后带续字节是另一个字符，不转义
  };
  for (auto &e : 例) EXPECT_EQ(文本(应用(术::表示串, {静(e.串)})), e.得) << e.串;
}

TEST(字符串术, 字节操作与拼音) {
  // Index 2 of a two-byte text gives the 0 just after it; index 3 is the first to throw.
  EXPECT_EQ(取整数(应用(术::字符转整数, {静("ab"), 整数值(2)})), 0);
  EXPECT_EQ(取整数(应用(术::字符转整数, {静("中"), 整数值(0)})), 0xE4);
  EXPECT_EQ(应用得异常(术::字符转整数, {静("ab"), 整数值(3)}), "序数超出范围");
  EXPECT_EQ(文本(应用(术::字节转字符串, {整数值(65)})), "A");
  EXPECT_EQ(文本(应用(术::字符串拼接, {静("禾"), 静("语")})), "禾语");
  EXPECT_TRUE(取爻(应用(术::字符串相等吗, {静("禾"), 静("禾")})));
  if (有拼音表) {
    EXPECT_EQ(文本(应用(术::字符串转无调拼音, {静("终端")})), "zhongduan");
    EXPECT_EQ(文本(应用(术::字符串转拼音首字母, {静("终端")})), "zd");
  }
}

TEST(字符串术DeathTest, 原生函数的中止) {
  // A negative index ends the process with status 1, while one that is too large throws an
  // exception that can be caught.
  EXPECT_EXIT(应用(术::字符转整数, {静("ab"), 整数值(-1)}), ::testing::ExitedWithCode(1), "字符串取字节：序数越界");
  EXPECT_EXIT(应用(术::字节转字符串, {整数值(0)}), ::testing::ExitedWithCode(1),
              "字节转字符串只接受一至二百五十五之间的整数");
}

namespace {
// 元素表示：整数写成文字，并记下调用的次序。
std::vector<int64_t> 表示次序;
禾语函数(整数表示体, 0)
  表示次序.push_back(取整数(参数));
  返回(禾语_整数转字符串(参数));
禾语函数结束
}  // namespace

TEST(字符串术, 列与可选值的表示) {
  表示次序.clear();
  EXPECT_EQ(文本(应用(术::多态列表示, {测试闭包<整数表示体>(), 列({整数值(1), 整数值(2), 整数值(3)})})),
            "【1，2，3】");
  // The log shows that elements are converted from left to right, which the joined text alone
  // would not prove.
  EXPECT_EQ(表示次序, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(文本(应用(术::多态列表示, {测试闭包<整数表示体>(), 列({})})), "【】");
  EXPECT_EQ(文本(应用(术::串列表示, {列({静("甲"), 静("『乙』")})})), "【甲，『乙』】");
  EXPECT_EQ(文本(应用(术::可选值表示, {测试闭包<整数表示体>(), 无字段构造值(2)})), "可无");
  EXPECT_EQ(文本(应用(术::可选值表示, {测试闭包<整数表示体>(), 构造(1, 整数值(7))})), "可有（7）");
}
