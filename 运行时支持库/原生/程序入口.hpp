// 模块初始化的固定顺序。
#pragma once
#include "运行时支持库/禾语函数.hpp"

struct 模块初始化项 {
  const char *模块路径;
  代码指针 初始化;
};
// Declared without a size, so loops over it need 模块数 as bound.
extern const 模块初始化项 模块初始化表[];
extern const uint64_t 模块数;
