// 系统名称：当前运行在哪个平台上。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::操作系统::系统名称 {
// Arity 1 although the bodies in 系统名称.cpp use no argument.
#define 系统名称定义表(函, 常) \
  函(当前系统是微软Windows, 1) \
  函(当前系统是苹果MacOS, 1) \
  函(当前系统是Linux, 1)
禾语模块声明(系统名称定义表)
}  // namespace 标准库::操作系统::系统名称
