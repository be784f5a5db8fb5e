// 基准的公共部分：初始化运行时、在栈底跑一次语言调用、成对报告比值。
#pragma once
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "运行时支持库/禾语函数.hpp"

// 以 实参 调用闭包 函数 一次，跑完蹦床，返回结果。
值 基准应用(值 函数, 值 实参);
// 把 函数 逐个应用于 实参并跑完蹦床。返回值在下一次分配或调用之前有效；要留就放进 基准保留格。
值 基准应用(值 函数, std::initializer_list<值> 实参);
// 登记为回收根的格子。
值 &基准保留格(int i);

// 登记一对基准：比值 = 被测 / 基线（按每次迭代的实际时间）。
struct 比值项 {
  std::string 被测, 基线, 说明;
};
void 登记比值(比值项 项);
