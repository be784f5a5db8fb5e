// 测试辅助：从 C++ 调用禾语定义、转换结果、运行 hysh 进程。
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "测试/宿主调用.hpp"

// 把 函数 逐个应用于 实参（每次一个，跑完蹦床）。语言异常被截住，记入结果。
// 返回值在下一次分配或调用之前有效；要留就放进 保留格。函数按引用传（多是定义格），所以
// 「应用(f, {应用(g, …)})」可以；实参表里排在嵌套调用之前的堆值却会失效，先放进保留格。
应用结果 试应用(const 值 &函数, std::initializer_list<值> 实参);
// 同上，但期望不出异常。
值 应用(const 值 &函数, std::initializer_list<值> 实参);
// 不换处理器：异常交给当前处理器（启动时的全局处理器会结束进程），用于死亡测试。
值 不截异常应用(const 值 &函数, std::initializer_list<值> 实参);
// 期望抛出异常，返回消息。
std::string 应用得异常(const 值 &函数, std::initializer_list<值> 实参);

// 保留格（宿主调用.hpp）每个用例开始时清为元。
std::string 文本(值 v);
// 多态列转 C++ 向量（列 的反向）。
std::vector<值> 列元素(值 v);

// 运行 hysh（或给定程序），收集状态与两条输出流。环境在测试进程的之上（HY_GC_* 除外）覆盖。
struct 进程结果 {
  int 状态;      // 正常退出的状态码；被信号终止时为 128 + 信号
  bool 被信号终止;
  std::string 标准输出;
  std::string 标准错误;
};
进程结果 运行程序(const std::vector<std::string> &命令, const std::map<std::string, std::string> &环境 = {},
                  const std::string &输入 = "");
// 本测试程序的路径：以别的环境重跑自己的探针用例（DISABLED_ 开头，加 --gtest_also_run_disabled_tests）。
std::string 测试程序路径();
进程结果 运行hysh(const std::vector<std::string> &命令, const std::map<std::string, std::string> &环境 = {},
                  const std::string &输入 = "");

// 一个禾语函数体（C++ 写的）做成的闭包，便于测试里传函数。
template <代码指针 体, int 参数数 = 1, class... 值们>
值 测试闭包(值们... 捕获值) {
  return 闭包<体, 参数数>(捕获值...);
}
