// 大小、转换、随机三个小模块。
#include <cmath>

#include "标准库/数学运算/大小.hpp"
#include "标准库/数学运算/转换.hpp"
#include "标准库/数学运算/随机.hpp"
#include "测试/标准库/列测试辅助.hpp"

namespace 数学运算 = 标准库::数学运算;

TEST(大小, 三个常量依次为构造器一二三) {
  // The constructor number sits above the low 16 bits: 0x2000D is number 2 over 0x000D.
  EXPECT_EQ(数学运算::大小::大于关系.标签, 0x1000Du);
  EXPECT_EQ(数学运算::大小::小于关系.标签, 0x2000Du);
  EXPECT_EQ(数学运算::大小::等于关系.标签, 0x3000Du);
}

TEST(转换, 整数与小数) {
  EXPECT_EQ(取小数(应用(数学运算::转换::整数转小数, {整数值(-3)})), -3.0);
  // Fractions are cut toward zero, NaN becomes 0, and values out of range stop at the nearest
  // int64_t limit.
  const std::vector<std::pair<double, int64_t>> 例们 = {
      {-2.9, -2}, {2.9, 2}, {NAN, 0}, {1e30, INT64_MAX}, {-1e30, INT64_MIN}};
  for (auto [x, n] : 例们) EXPECT_EQ(取整数(应用(数学运算::转换::小数转整数, {小数值(x)})), n) << x;
}

TEST(随机, 范围) {
  for (int i = 0; i < 200; ++i) {
    int64_t n = 取整数(应用(数学运算::随机::获取随机整数, {整数值(6)}));
    EXPECT_TRUE(n >= 0 && n < 6) << n;
    EXPECT_EQ(取整数(应用(数学运算::随机::获取随机整数, {整数值(1)})), 0);
    // A bound of 0 leaves no valid range, so the only demand is a result that is not negative.
    EXPECT_GE(取整数(应用(数学运算::随机::获取随机整数, {整数值(0)})), 0);
    double x = 取小数(应用(数学运算::随机::获取随机小数, {元}));
    EXPECT_TRUE(x >= 0.0 && x <= 1.0) << x;
  }
}
