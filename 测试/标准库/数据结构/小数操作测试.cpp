// 小数操作：IEEE 运算、定点文本、理解小数。
#include "标准库/数据结构/小数操作.hpp"

#include <cmath>

#include "测试/标准库/列测试辅助.hpp"

namespace 小数操作 = 标准库::数据结构::小数操作;

TEST(小数操作, 算术) {
  auto 算 = [](值 函数, double 甲, double 乙) { return 取小数(应用(函数, {小数值(甲), 小数值(乙)})); };
  EXPECT_EQ(算(小数操作::加, 0.5, 0.25), 0.75);
  EXPECT_EQ(算(小数操作::减, 0.5, 0.25), 0.25);
  EXPECT_EQ(算(小数操作::乘, 1.5, -2.0), -3.0);
  EXPECT_EQ(算(小数操作::除以, 1.0, 4.0), 0.25);
  // Division by zero is no error here: it follows IEEE and gives infinity, or NaN for 0/0.
  EXPECT_TRUE(std::isinf(算(小数操作::除以, 1.0, 0.0)));
  EXPECT_TRUE(std::isnan(算(小数操作::除以, 0.0, 0.0)));
}

TEST(小数操作, 文本) {
  EXPECT_EQ(小数操作::表示.载荷, 小数操作::小数表示.载荷);
  // The text has six decimals and no exponent, even for 1e20.
  const std::vector<std::pair<double, std::string>> 例们 = {
      {3.14, "3.140000"}, {-0.5, "-0.500000"}, {0.0, "0.000000"}, {1e20, "100000000000000000000.000000"},
      {INFINITY, "inf"},  {-INFINITY, "-inf"}};
  for (const auto &[x, 文字] : 例们) EXPECT_EQ(文本(应用(小数操作::表示, {小数值(x)})), 文字);
  // Parsing skips leading blanks and stops at the first character that does not fit, so "
  // -1e3xyz" gives -1000; text without a number gives 0.
  const std::vector<std::pair<std::string, double>> 理解例 = {
      {"2.5", 2.5}, {"  -1e3xyz", -1000.0}, {"0x10", 16.0}, {"abc", 0.0}, {"", 0.0}};
  for (const auto &[文字, x] : 理解例) EXPECT_EQ(取小数(应用(小数操作::理解小数, {串(文字)})), x) << 文字;
  // NaN is unequal to itself, so it cannot go in the table above.
  EXPECT_TRUE(std::isnan(取小数(应用(小数操作::理解小数, {串("nan")}))));
}
