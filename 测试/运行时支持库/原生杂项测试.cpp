// 通用值打印、整数与小数运算、字节串、随机数、时间、系统名称、退出。
#include <cmath>
#include <regex>

#include "测试/测试辅助.hpp"
#include "运行时支持库/原生/数.hpp"
#include "运行时支持库/原生/字节串.hpp"
#include "运行时支持库/原生/时间.hpp"
#include "运行时支持库/原生/系统名称.hpp"
#include "运行时支持库/原生/进程.hpp"

namespace {
// Standard error is redirected only between the capture call and the fetch, so the printing call
// has to sit between them. The label 标 is what the expected prefix contains.
std::string 打印文本(值 v) {
  ::testing::internal::CaptureStderr();
  禾语_打印通用值(静态串值("标"), v);
  return ::testing::internal::GetCapturedStderr();
}

// Builds from the tail inward, counting i down, so the finished list reads 1 to n. Constructor 1
// is the end and constructor 2 holds an element and the rest; with n = 0 the end alone is
// returned.
值 整数列(int n) {
  值 尾 = 无字段构造值(1);
  for (int i = n; i >= 1; --i) 尾 = 构造(2, 整数值(i), 尾);
  return 尾;
}
}  // namespace

TEST(通用值打印, 各种类的格式) {
  struct 例 {
    值 v;
    std::string 期望;
  } 例们[] = {
      {整数值(-5), "整数：-5"},
      {阳值, "爻：阳"},
      {阴值, "爻：阴"},
      {值{1, 0}, "（空值）"},
      {元, "（空值）"},
      {小数值(2.5), "小数：2.500000"},
      {静态串值("abc"), "静态字节串（长度：3）"},
      {串("七个字节abc"), "堆字节串（长度：15）"},
      {串("1234567"), "堆字节串（长度：7）"},
      {构造(1, 整数值(3)), "<构造器(1)：元组(1): [整数：3]>"},
      {无字段构造值(2), "<构造器(2)：元组(0): []>"},
      {元组(整数值(1), 元), "元组(2): [整数：1, （空值）]"},
      {元组值(nullptr, 0), "元组(0): []"},
      {值{0, 12}, "未知类型：12"},
      {值{0, (5ull << 16) | 种类_串头}, "字节串头（长度：4）"},
  };
  for (auto &e : 例们) EXPECT_EQ(打印文本(e.v), "[禾语通用值打印] 标: " + e.期望 + "\n");
  // Addresses change between runs, so only their shape is matched. regex_match needs the whole
  // text to fit, which is why the trailing newline is spelled out.
  EXPECT_TRUE(std::regex_match(打印文本(函数指针值(禾语程序退出续延)),
                               std::regex("\\[禾语通用值打印\\] 标: 函数指针：0x[0-9a-f]+\n")));
  EXPECT_TRUE(std::regex_match(打印文本(栈指针值(禾语栈开始)), std::regex(".*栈指针：0x[0-9a-f]+\n")));
}

TEST(通用值打印, 深度超过十层写省略号) {
  // 十个元素的列：前五个元素打印出来，第六个缀单元的字段成了 ...
  std::string 期望;
  // Each cell costs two levels, the constructor and its field tuple. Counting the outermost value
  // as depth 0, the sixth cell sits at 10 and its fields at 11, the first depth past ten.
  for (int i = 1; i <= 5; ++i) 期望 += "<构造器(2)：元组(2): [整数：" + std::to_string(i) + ", ";
  期望 += "<构造器(2)：...>";
  for (int i = 1; i <= 5; ++i) 期望 += "]>";
  EXPECT_EQ(打印文本(整数列(10)), "[禾语通用值打印] 标: " + 期望 + "\n");
}

TEST(整数运算, 回绕与除法规则) {
  // Division truncates toward zero, so both 7 / -2 and -7 / 2 give -3. A zero divisor gives 0, and
  // INT64_MIN / -1 wraps back to INT64_MIN, two cases that are undefined for plain C++ division.
  struct 例 {
    值 (*运算)(值, 值);
    int64_t 甲, 乙, 期望;
  } 例们[] = {
      {禾语_整数加, INT64_MAX, 1, INT64_MIN},
      {禾语_整数加, -3, 5, 2},
      {禾语_整数乘, INT64_MAX, 2, -2},
      {禾语_整数乘, -4, 6, -24},
      {禾语_整数除, 7, -2, -3},
      {禾语_整数除, -7, 2, -3},
      {禾语_整数除, 5, 0, 0},
      {禾语_整数除, INT64_MIN, -1, INT64_MIN},
      {禾语_整数除, 9, 3, 3},
  };
  for (auto &e : 例们) {
    值 r = e.运算(整数值(e.甲), 整数值(e.乙));
    EXPECT_EQ(取整数(r), e.期望) << e.甲 << " " << e.乙;
    EXPECT_EQ(r.标签, 整数值(e.期望).标签) << "负数的标签要重复符号位";
  }
}

TEST(小数运算, 运算与转换) {
  EXPECT_EQ(取小数(禾语_小数加(小数值(1.5), 小数值(2.25))), 3.75);
  EXPECT_EQ(取小数(禾语_小数减(小数值(1.5), 小数值(2.25))), -0.75);
  EXPECT_EQ(取小数(禾语_小数乘(小数值(1.5), 小数值(-2))), -3.0);
  EXPECT_TRUE(std::isinf(取小数(禾语_小数除(小数值(1), 小数值(0)))));
  EXPECT_TRUE(std::isnan(取小数(禾语_小数除(小数值(0), 小数值(0)))));
  // Fractions are cut toward zero, NaN becomes 0 and values beyond the 64-bit range stick at its
  // nearest end. A bare C++ cast would be undefined for the last two kinds.
  struct 例 {
    double 甲;
    int64_t 期望;
  } 转整数[] = {{-2.9, -2}, {2.9, 2}, {NAN, 0}, {1e300, INT64_MAX}, {-1e300, INT64_MIN}, {-0.5, 0}};
  for (auto &e : 转整数) EXPECT_EQ(取整数(禾语_小数转整数(小数值(e.甲))), e.期望) << e.甲;
  EXPECT_EQ(取小数(禾语_整数转小数(整数值(-7))), -7.0);
  EXPECT_EQ(种类(禾语_整数转小数(整数值(1))), 种类_小数);
}

TEST(字节串, 构造拼接取字节) {
  值 零 = 禾语_字节串_单字节(整数值(0));
  EXPECT_EQ(取整数(禾语_字节串_长度(零)), 1);
  EXPECT_EQ(取整数(禾语_字节串_取字节(零, 整数值(0))), 0);
  // The explicit length 3 keeps the bytes after the embedded zero, which a plain literal
  // conversion would drop.
  保留格(0) = 禾语_字节串_拼接(串(std::string("a\0b", 3)), 零);
  EXPECT_EQ(文本(保留格(0)), std::string("a\0b\0", 4));
  EXPECT_EQ(取整数(禾语_字节串_取字节(保留格(0), 整数值(2))), 'b');
  // Bytes are read as unsigned: 0xff must come back as 255, not -1.
  EXPECT_EQ(取整数(禾语_字节串_取字节(串("\xff"), 整数值(0))), 255);
  EXPECT_EQ(取整数(禾语_字节串_长度(禾语_字节串_空())), 0);
  EXPECT_EQ(种类(禾语_字节串_空()), 种类_堆串);
  值 s = 静态串值("同一格");
  // Equal payloads show that the conversion hands back the same string without copying its bytes.
  EXPECT_EQ(禾语_字节串_从字符串(s).载荷, s.载荷);
}

TEST(字节串DeathTest, 越界与非法字节中止) {
  EXPECT_EXIT(禾语_字节串_取字节(串("ab"), 整数值(2)), ::testing::ExitedWithCode(1), "^字节串取字节：序数越界\n$");
  EXPECT_EXIT(禾语_字节串_取字节(串("ab"), 整数值(-1)), ::testing::ExitedWithCode(1), "序数越界");
  // 256 and -1 are the nearest values outside the accepted range on either side.
  for (int n : {256, -1})
    EXPECT_EXIT(禾语_字节串_单字节(整数值(n)), ::testing::ExitedWithCode(1),
                "^构造单字节串：字节必须在零至二百五十五之间\n$");
}

TEST(随机数, 范围) {
  for (int i = 0; i < 200; ++i) {
    // A bound of 6 allows 0 to 5 and a bound of 1 leaves only 0. For a negative bound the test
    // asks only for a non-negative result.
    int64_t r = 取整数(禾语_获取随机整数(整数值(6)));
    EXPECT_TRUE(r >= 0 && r < 6);
    EXPECT_EQ(取整数(禾语_获取随机整数(整数值(1))), 0);
    EXPECT_GE(取整数(禾语_获取随机整数(整数值(-3))), 0);
    double d = 取小数(禾语_获取随机小数());
    EXPECT_TRUE(d >= 0.0 && d <= 1.0);
  }
}

TEST(本地时间, 格式化与文本) {
  // This format is 8 bytes long, so twice that has room for the 10-character date. The %c case
  // below has only 4 bytes for a much longer text.
  std::string 日期 = 文本(禾语_格式化当前本地日期时间(串("%Y-%m-%d")));
  EXPECT_TRUE(std::regex_match(日期, std::regex("\\d{4}-\\d{2}-\\d{2}"))) << 日期;
  EXPECT_EQ(文本(禾语_格式化当前本地日期时间(串(""))), "");
  // 放不进两倍格式长的缓冲时得空串。
  EXPECT_EQ(文本(禾语_格式化当前本地日期时间(串("%c"))), "");
  std::string 全 = 文本(禾语_获取当前本地日期时间字符串());
  // The day may be padded with a space, hence [ 0-9] before the second digit, and the text ends in
  // a newline.
  EXPECT_TRUE(std::regex_match(全, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n")))
      << 全;
}

TEST(系统名称, 报告真正的平台) {
#if defined(__linux__)
  EXPECT_TRUE(取爻(禾语_运行于Linux()));
  EXPECT_FALSE(取爻(禾语_运行于MacOS()));
#elif defined(__APPLE__)
  EXPECT_TRUE(取爻(禾语_运行于MacOS()));
  EXPECT_FALSE(取爻(禾语_运行于Linux()));
#endif
  EXPECT_FALSE(取爻(禾语_运行于Windows()));
  EXPECT_EQ(种类(禾语_运行于Windows()), 种类_爻);
}

TEST(退出DeathTest, 以给定状态退出) {
  EXPECT_EXIT(禾语_退出进程(整数值(3)), ::testing::ExitedWithCode(3), "");
  // The exit status keeps only the low eight bits, so 260 arrives as 4.
  EXPECT_EXIT(禾语_退出进程(整数值(256 + 4)), ::testing::ExitedWithCode(4), "");
}
