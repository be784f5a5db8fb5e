// 字符串原生函数：量长、匹配、切取、通字符、拼接、JSON 字符串、数字文本与各处的中止。
#include <climits>
#include <cmath>
#include <random>

#include "测试/测试辅助.hpp"
#include "运行时支持库/原生/字符串.hpp"

namespace {
// The array value is a pair: element 0 holds the pieces and element 1 their count. With a count of
// 0 the loop never touches element 0, which matters because the empty array has a zero payload
// there.
std::vector<std::string> 通字符文本(值 数组) {
  std::vector<std::string> 出;
  int64_t n = 取整数(元组元素(数组, 1));
  for (int64_t k = 0; k < n; ++k) 出.push_back(文本(元组元素(元组元素(数组, 0), k)));
  return 出;
}

// 按定义逐字节切分，作对照。
std::vector<std::string> 逐字节切分(const std::string &s) {
  std::vector<std::string> 出;
  for (size_t i = 0; i < s.size(); ++i) {
    // The i == 0 test guarantees that a piece exists before back() is used, even when the text
    // opens with a continuation byte: "\x80" followed by b splits into two pieces.
    if (i == 0 || !是续字节(static_cast<unsigned char>(s[i]))) 出.emplace_back();
    出.back() += s[i];
  }
  return 出;
}

// 不动的静态串（文本须活到调用结束）：一个表达式里有几个串参数时用它，免得先建的堆串被后建的回收挪走。
值 静(const std::string &s) { return 静态串值(s.c_str(), s.size()); }

// 指向小缓冲、却声称很长的静态串：只用来触发长度检查，不会被读。
const char 假字节[1] = {0};
值 假长串(uint64_t 长) { return 静态串值(假字节, 长); }

// The fixed seed makes failures repeatable, but the generator is shared by several tests, so the
// strings drawn also depend on which tests ran before.
std::mt19937_64 随机源(20240601);
std::string 随机字节串(size_t 长, const std::string &字母表) {
  std::string s;
  // Picks single bytes, not characters, so an alphabet with multi-byte characters yields broken
  // sequences too. The alphabet must not be empty, since its size is the divisor.
  for (size_t i = 0; i < 长; ++i) s += 字母表[随机源() % 字母表.size()];
  return s;
}
}  // namespace

TEST(字符串原生, 量长与相等) {
  EXPECT_EQ(取整数(禾语_字符串字节长度(串("中文"))), 6);
  EXPECT_EQ(取整数(禾语_字符串字节数组长度(静态串值(""))), 0);
  值 s = 串("ab");
  EXPECT_EQ(禾语_字符串获取字节数组(s).载荷, s.载荷);
  // Lengths are given separately so that bytes after an embedded zero take part: "a\0b" and "a\0c"
  // differ only there.
  struct { const char *甲; size_t 甲长; const char *乙; size_t 乙长; bool 等; } 例[] = {
      {"", 0, "", 0, true},     {"abc", 3, "abc", 3, true}, {"abc", 3, "abd", 3, false},
      {"ab", 2, "abc", 3, false}, {"a\0b", 3, "a\0c", 3, false}, {"a\0b", 3, "a\0b", 3, true},
  };
  for (auto &e : 例) {
    EXPECT_EQ(取爻(禾语_字符串相等(静(std::string(e.甲, e.甲长)), 静(std::string(e.乙, e.乙长)))), e.等) << e.甲;
  }
}

TEST(字符串原生, 字符串匹配从不出错) {
  // A position equal to the length is valid and matches the empty string. Negative or larger
  // positions, down to INT64_MIN, answer false, where the byte-reading functions would abort.
  struct { const char *s; int64_t i; const char *t; bool 中; } 例[] = {
      {"abc", 3, "", true},   {"abc", -1, "", false}, {"abc", 1, "bc", true}, {"abc", 2, "cd", false},
      {"abc", 4, "", false},  {"abc", 0, "abc", true}, {"", 0, "", true},      {"abc", 1, "c", false},
      {"abc", INT64_MIN, "a", false},
  };
  for (auto &e : 例) EXPECT_EQ(取爻(禾语_字符串匹配(静(e.s), 整数值(e.i), 静(e.t))), e.中) << e.s << " " << e.i;
}

TEST(字符串原生, 子串查找与朴素查找一致) {
  // The needle comes first. Several rows fail after a partial match and must resume at the right
  // place: "aab" in "aaaab" matches two bytes at 0, breaks on the third and is found at 2.
  struct { const char *子; const char *串文; bool 有; } 例[] = {
      {"", "", true},          {"", "abc", true},         {"abcd", "abc", false},   {"c", "abc", true},
      {"aab", "aaaab", true},  {"abab", "abaabab", true}, {"aaaa", "aaabaaa", false}, {"终端", "禾语终端", true},
      {"zz", "abc", false},    {"abcabd", "abcabcabd", true},
  };
  for (auto &e : 例) EXPECT_EQ(取爻(禾语_是子字符串(静(e.子), 静(e.串文))), e.有) << e.子 << " 在 " << e.串文;
  // 小字母表上的随机串：经原生本身（实参次序、空串与串尾的边界），与朴素查找比。
  for (int 轮 = 0; 轮 < (压力回收 ? 200 : 2000); ++轮) {
    // With two or three letters, both hits and near misses are frequent. Needles of 0 to 5 bytes
    // against texts of 0 to 39 also cover empty inputs and needles longer than the text.
    std::string 字母表 = 轮 % 2 ? "ab" : "abc";
    std::string 草 = 随机字节串(随机源() % 40, 字母表), 针 = 随机字节串(随机源() % 6, 字母表);
    ASSERT_EQ(取爻(禾语_是子字符串(静(针), 静(草))), 草.find(针) != std::string::npos) << 针 << " 在 " << 草;
  }
}

TEST(字符串原生, 按字节序数取) {
  EXPECT_EQ(取整数(禾语_字符转整数(串("ab"), 整数值(1))), 'b');
  // A position equal to the length gives 0 here instead of aborting; the first position that
  // aborts for "ab" is 3.
  EXPECT_EQ(取整数(禾语_字符转整数(串("ab"), 整数值(2))), 0);
  EXPECT_EQ(取整数(禾语_字符转整数(串("\xFF"), 整数值(0))), 255);
  EXPECT_EQ(文本(禾语_字节转字符串(整数值(255))), "\xFF");
  EXPECT_EQ(文本(禾语_字节转字符串(整数值(1))), "\x01");
  EXPECT_EQ(文本(禾语_子字符串从字节序数开始(串("中文"), 整数值(3))), "文");
  EXPECT_EQ(文本(禾语_子字符串从字节序数开始(串("中文"), 整数值(6))), "");
  // 字符从序数处的字节起，连上其后的续字节；序数在字符中间时得到余下的续字节。
  struct { const char *s; int64_t i; const char *字; } 例[] = {
      {"中文", 0, "中"}, {"中文", 3, "文"}, {"中文", 4, "\x96\x87"}, {"a\x80\x80z", 0, "a\x80\x80"},
      {"ab", 1, "b"},    {"\xE4\xB8", 0, "\xE4\xB8"},
  };
  for (auto &e : 例) EXPECT_EQ(文本(禾语_字符串获取字节序数当前字符(串(e.s), 整数值(e.i))), e.字) << e.s << e.i;
}

TEST(字符串原生DeathTest, 序数越界即中止) {
  EXPECT_EXIT(禾语_字符转整数(串("ab"), 整数值(3)), ::testing::ExitedWithCode(1), "字符串取字节：序数越界");
  EXPECT_EXIT(禾语_字符转整数(串("ab"), 整数值(-1)), ::testing::ExitedWithCode(1), "字符串取字节：序数越界");
  // Zero is refused here, although 禾语_字节串_单字节 accepts it.
  for (int64_t n : {0, 256, -1})
    EXPECT_EXIT(禾语_字节转字符串(整数值(n)), ::testing::ExitedWithCode(1),
                "字节转字符串只接受一至二百五十五之间的整数");
  EXPECT_EXIT(禾语_子字符串从字节序数开始(串("中文"), 整数值(7)), ::testing::ExitedWithCode(1),
              "取子字符串：序数越界");
  EXPECT_EXIT(禾语_子字符串从字节序数开始(串("中文"), 整数值(-1)), ::testing::ExitedWithCode(1),
              "取子字符串：序数越界");
  // Unlike 字符转整数 and 子字符串从字节序数开始, this function already aborts when the position equals the
  // length, as there is no character to return.
  EXPECT_EXIT(禾语_字符串获取字节序数当前字符(串("ab"), 整数值(2)), ::testing::ExitedWithCode(1),
              "取 UTF-8 字符：序数越界");
  EXPECT_EXIT(禾语_字符串获取字节序数当前字符(串("ab"), 整数值(-1)), ::testing::ExitedWithCode(1),
              "取 UTF-8 字符：序数越界");
}

TEST(字符串原生, 通字符拆分) {
  // Some literals are split, as in "\x80" "b", because a hex escape would otherwise swallow the
  // following b as another digit. Continuation bytes join whatever precedes them, while 0xFF
  // starts a piece of its own.
  struct { std::string s; std::vector<std::string> 字; } 例[] = {
      {"", {}},
      {"中文", {"中", "文"}},
      {"a\x80", {"a\x80"}},
      {"\x80" "b", {"\x80", "b"}},
      {"\xE4\xB8", {"\xE4\xB8"}},
      {"a\xFF\xFE" "b", {"a", "\xFF", "\xFE", "b"}},
      {std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}},
  };
  for (auto &e : 例) {
    值 数组 = 禾语_获取通字符(串(e.s));
    EXPECT_EQ(通字符文本(数组), e.字) << e.s;
    if (e.s.empty()) {
      EXPECT_EQ(元组元素(数组, 0).载荷, 0u);
    }
  }
}

TEST(字符串原生, 任意字节拆开再拼回不变) {
  const std::string 字母表 = std::string("a中\x80\xBF\xC0\xFF\xF0\x9F\x98\x80", 13) + std::string(1, '\0');
  int 轮数 = 压力回收 ? 40 : 400;
  for (int 轮 = 0; 轮 < 轮数; ++轮) {
    std::string s = 随机字节串(随机源() % 300, 字母表);
    // The result is kept in a slot because it is read several times below and the joining call
    // allocates.
    保留格(0) = 禾语_获取通字符(串(s));
    ASSERT_EQ(通字符文本(保留格(0)), 逐字节切分(s));
    ASSERT_EQ(static_cast<size_t>(取整数(元组元素(保留格(0), 1))), 逐字节切分(s).size());
    // The separate counting function must agree with the splitter on malformed input as well.
    ASSERT_EQ(通字符数(s.data(), s.size()), 逐字节切分(s).size());
    ASSERT_EQ(文本(禾语_通字符拼接(保留格(0))), s);
  }
}

TEST(字符串原生, 拼接) {
  EXPECT_EQ(文本(禾语_字符串拼接(串("禾语"), 静("终端"))), "禾语终端");
  EXPECT_EQ(文本(禾语_字符串拼接(静态串值(""), 静态串值(""))), "");
  EXPECT_EQ(文本(禾语_通字符拼接(元组(元组值(nullptr, 0), 整数值(0)))), "");
  // 结果总是新堆串，即使与参数相同。
  EXPECT_EQ(种类(禾语_字符串拼接(静态串值("a"), 静态串值(""))), 种类_堆串);
}

TEST(字符串原生DeathTest, 拼接超长即中止) {
  // Two different limits are told apart. 2^31 + 2^31 is 2^32, which the joining check refuses; one
  // byte less, 2^32 - 1, passes that check and is stopped by the limit on a single byte string.
  EXPECT_EXIT(禾语_字符串拼接(假长串(1ull << 31), 假长串(1ull << 31)), ::testing::ExitedWithCode(1),
              "字符串拼接结果超过运行时长度上限");
  EXPECT_EXIT(禾语_字符串拼接(假长串(1ull << 31), 假长串((1ull << 31) - 1)), ::testing::ExitedWithCode(1),
              "字节串长度超过运行时上限");
  // The three lengths add up to exactly 2^32, a sum that would wrap to 0 in 32 bits. The pair
  // below stops at 2^32 - 1 and so reaches the other message.
  值 三个 = 元组(元组(假长串((1ull << 31) - 1), 假长串((1ull << 31) - 1), 假长串(2)), 整数值(3));
  EXPECT_EXIT(禾语_通字符拼接(三个), ::testing::ExitedWithCode(1), "通字符拼接结果超过运行时长度上限");
  值 两个 = 元组(元组(假长串(1ull << 31), 假长串((1ull << 31) - 1)), 整数值(2));
  EXPECT_EXIT(禾语_通字符拼接(两个), ::testing::ExitedWithCode(1), "字节串长度超过运行时上限");
}

TEST(字符串原生, JSON字符串) {
  // The second result counts source bytes from the opening to the closing quote, both included,
  // not decoded bytes. The first row takes 6 bytes to yield the 3 bytes a"b; the row with seven
  // escapes takes 7 × 2 + 2 = 16.
  struct { std::string s; int64_t i; std::string 解码; int64_t 字节数; } 例[] = {
      {"\"a\\\"b\"", 0, "a\"b", 6},
      {"x:\"ab\"尾\"", 2, "ab", 4},  // 闭引号之后不看
      {"\"\"", 0, "", 2},
      {"\"\\\\\\/\\b\\f\\n\\r\\t\"", 0, "\\/\b\f\n\r\t", 16},
      {"\"中文\"", 0, "中文", 8},
      {"\"a\\\\\"b", 0, "a\\", 5},  // 转义的反斜杠之后的引号闭合
  };
  for (auto &e : 例) {
    值 r = 禾语_字符串获取JSON字符串(串(e.s), 整数值(e.i));
    EXPECT_EQ(文本(元组元素(r, 0)), e.解码) << e.s;
    EXPECT_EQ(取整数(元组元素(r, 1)), e.字节数) << e.s;
  }
}

TEST(字符串原生DeathTest, JSON字符串的四种错误) {
  struct { const char *s; int64_t i; const char *消息; } 例[] = {
      {"\"a\"", 3, "JSON 字符串开始序数越界"},   {"\"a\"", -1, "JSON 字符串开始序数越界"},
      {"", 0, "JSON 字符串开始序数越界"},        {"a\"b\"", 0, "JSON字符串必须以引号开始"},
      {"\"abc", 0, "JSON字符串必须以引号结束"},   {"\"ab\\\"", 0, "JSON字符串必须以引号结束"},
      {"\"a\\u0041\"", 0, "JSON字符串中的转义字符不合法"}, {"\"\\x\"", 0, "JSON字符串中的转义字符不合法"},
  };
  for (auto &e : 例)
    EXPECT_EXIT(禾语_字符串获取JSON字符串(串(e.s), 整数值(e.i)), ::testing::ExitedWithCode(1), e.消息) << e.s;
}

TEST(字符串原生, 数字文本) {
  // INT64_MIN has no positive counterpart, so a conversion that negated first would overflow.
  EXPECT_EQ(文本(禾语_整数转字符串(整数值(INT64_MIN))), "-9223372036854775808");
  EXPECT_EQ(文本(禾语_整数转字符串(整数值(0))), "0");
  EXPECT_EQ(文本(禾语_整数转字符串(整数值(42))), "42");
  // Six decimals are always written and no exponent is used, so 1e20 is spelled out in full.
  struct { double x; const char *文; } 小数例[] = {
      {3.14, "3.140000"}, {-0.5, "-0.500000"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}, {1e20, "100000000000000000000.000000"},
  };
  for (auto &e : 小数例) EXPECT_EQ(文本(禾语_小数转字符串(小数值(e.x))), e.文);
  // Only the presence of "nan" is checked, since the printed text may carry a sign.
  EXPECT_EQ(文本(禾语_小数转字符串(小数值(NAN))).find("nan") != std::string::npos, true);
  // Reading skips leading blanks, takes a sign and stops at the first non-digit. No digits at all
  // give 0, and values out of range stick at the nearest limit.
  struct { const char *文; int64_t n; } 整数例[] = {
      {"  -12abc", -12}, {"abc", 0}, {"", 0}, {"+7", 7}, {"99999999999999999999", INT64_MAX},
      {"-99999999999999999999", INT64_MIN}, {"12 34", 12},
  };
  for (auto &e : 整数例) EXPECT_EQ(取整数(禾语_字符串转整数(串(e.文))), e.n) << e.文;
  struct { const char *文; double x; } 读小数例[] = {{"0x10", 16.0}, {"1e3", 1000.0}, {"abc", 0.0}, {" 2.5x", 2.5}};
  for (auto &e : 读小数例) EXPECT_EQ(取小数(禾语_字符串转小数(串(e.文))), e.x) << e.文;
  EXPECT_TRUE(std::isinf(取小数(禾语_字符串转小数(串("inf")))));
}

TEST(字符串原生, 大结果按需回收) {
  // 小堆下拆一个大串：所需空间一次要够，回收后参数仍有效。
  std::string 大(压力回收 ? 5000 : 400000, 'x');
  // Each step swaps three x for one three-byte character. For 400000 bytes that is 57143 swaps,
  // leaving 285714 pieces of mixed width to split.
  for (size_t i = 0; i < 大.size(); i += 7) 大.replace(i, 3, "中");
  保留格(0) = 串(大);
  保留格(1) = 禾语_获取通字符(保留格(0));
  EXPECT_EQ(文本(禾语_通字符拼接(保留格(1))), 大);
  // The same slot serves as both arguments, so both must still be valid if the call triggers a
  // collection.
  EXPECT_EQ(文本(禾语_字符串拼接(保留格(0), 保留格(0))), 大 + 大);
}
