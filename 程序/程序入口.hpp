// 程序的组装处：模块初始化的固定顺序。运行时只声明它调用的 禾语_程序入口，不认识任何模块。
#pragma once
#include "运行时支持库/原生/值.hpp"

struct 模块初始化项 {
  const char *模块路径;
  代码指针 初始化;
};
extern const 模块初始化项 模块初始化表[];
// The table is declared without a size, so its length travels separately.
extern const uint64_t 模块数;
