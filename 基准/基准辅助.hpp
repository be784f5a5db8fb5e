// 基准的公共部分：启动运行时并初始化全部模块，从 C++ 调用禾语定义，成对报告比值。
#pragma once
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

#include "运行时支持库/禾语函数.hpp"

// 把 函数 逐个应用于 实参并跑完蹦床。返回值在下一次分配或调用之前有效；要留就放进 基准保留格。
// 函数按引用传（多是定义格），嵌套的 基准应用 回收后读到的仍是新值。
值 基准应用(const 值 &函数, std::initializer_list<值> 实参);
// 登记为回收根的格子。
值 &基准保留格(int i);

// 登记一对基准：比值 = 被测 / 基线（按每次迭代的实际时间），在全部基准之后打印。
struct 比值项 {
  std::string 被测, 基线, 说明;
};
void 登记比值(比值项 项);
