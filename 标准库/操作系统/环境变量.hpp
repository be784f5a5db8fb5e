// 环境变量。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::操作系统::环境变量 {
#define 环境变量定义表(函, 常) \
  函(获取环境变量, 1)
禾语模块声明(环境变量定义表)
}  // namespace 标准库::操作系统::环境变量
