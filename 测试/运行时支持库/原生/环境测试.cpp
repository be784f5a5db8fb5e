// 环境变量、程序名与参数、单调时钟。
#include "运行时支持库/原生/环境.hpp"

#include "测试/系统测试辅助.hpp"

// The flag tells an empty variable from a missing one, as both come with an empty string.
TEST(环境, 获取环境变量) {
  setenv("禾语测试_有值", "甲乙 丙", 1);
  setenv("禾语测试_空值", "", 1);
  unsetenv("禾语测试_没有");
  EXPECT_EQ(爻与串(禾语_获取环境变量(静态串值("禾语测试_有值"))), std::make_pair(true, std::string("甲乙 丙")));
  EXPECT_EQ(爻与串(禾语_获取环境变量(静态串值("禾语测试_空值"))), std::make_pair(true, std::string()));
  EXPECT_EQ(爻与串(禾语_获取环境变量(静态串值("禾语测试_没有"))), std::make_pair(false, std::string()));
  值 r = 禾语_获取环境变量(静态串值("禾语测试_有值"));
  EXPECT_EQ(种类(元组元素(r, 1)), 种类_堆串);
}

TEST(环境, 程序名与参数是指向参数字节的静态串) {
  char 程序[] = "禾语程序", 甲[] = "甲", 乙[] = "乙 丙";
  char *参数们[] = {程序, 甲, 乙, nullptr};
  int32_t 原数量 = 全局参数数量;
  char **原值 = 全局参数值;
  // The count includes the program name, so 3 yields two arguments and the later 1 yields none.
  全局参数数量 = 3;
  全局参数值 = 参数们;
  值 名 = 禾语_获取命令行程序名();
  值 数组 = 禾语_获取命令行参数();
  EXPECT_EQ(种类(名), 种类_静态串);
  EXPECT_EQ(串字节(名), 程序);
  EXPECT_EQ(数组文本(数组), (std::vector<std::string>{"甲", "乙 丙"}));
  EXPECT_EQ(种类(元组元素(元组元素(数组, 0), 1)), 种类_静态串);
  EXPECT_EQ(串字节(元组元素(元组元素(数组, 0), 1)), 乙);
  全局参数数量 = 1;
  值 空 = 禾语_获取命令行参数();
  EXPECT_EQ(取整数(元组元素(空, 1)), 0);
  EXPECT_EQ(元组长度(元组元素(空, 0)), 0u);
  EXPECT_EQ(元组元素(空, 0).载荷, 0u);
  // The globals point into this function's local arrays, so they must be put back before it
  // returns.
  全局参数数量 = 原数量;
  全局参数值 = 原值;
}

TEST(环境, 单调时钟以纳秒计且不倒退) {
  struct timespec 前;
  clock_gettime(CLOCK_MONOTONIC, &前);
  值 t1 = 禾语_获取当前纳秒时间();
  值 t2 = 禾语_获取当前纳秒时间();
  ASSERT_EQ(种类(t1), 种类_小数);
  // One nanosecond of slack allows for rounding in the floating-point sum.
  EXPECT_GE(取小数(t1), static_cast<double>(前.tv_sec) * 1e9 + static_cast<double>(前.tv_nsec) - 1.0);
  EXPECT_GE(取小数(t2), 取小数(t1));
}
