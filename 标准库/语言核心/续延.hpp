// 只能逃逸的当前续延。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::语言核心::续延 {
#define 续延定义表(函, 常) \
  函(以当前续延调用, 1)
禾语模块声明(续延定义表)
}  // namespace 标准库::语言核心::续延
