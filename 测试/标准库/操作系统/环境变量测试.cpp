// 环境变量模块。
#include "标准库/操作系统/环境变量.hpp"

#include "测试/系统测试辅助.hpp"

TEST(环境变量, 获取环境变量) {
  setenv("禾语测试_模块", "值", 1);
  // Removing the name first makes the second case independent of the environment the tests were
  // started in.
  unsetenv("禾语测试_模块没有");
  值 &获取 = 标准库::操作系统::环境变量::获取环境变量;
  EXPECT_EQ(爻与串(应用(获取, {静态串值("禾语测试_模块")})), std::make_pair(true, std::string("值")));
  EXPECT_EQ(爻与串(应用(获取, {静态串值("禾语测试_模块没有")})), std::make_pair(false, std::string()));
}
