// 基准辅助：启动运行时并初始化全部模块，从 C++ 调用禾语定义。
#pragma once
#include <initializer_list>

#include "运行时支持库/禾语函数.hpp"

// 把 函数 逐个应用于 实参并跑完蹦床。返回值在下一次分配或调用之前有效；要留就放进 基准保留格。
值 基准应用(值 函数, std::initializer_list<值> 实参);
// 登记为回收根的格子。
值 &基准保留格(int i);
