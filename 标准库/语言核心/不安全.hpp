// 不加检查的类型转换。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::语言核心::不安全 {
#define 不安全定义表(函, 常) \
  函(不安全转换, 1)
禾语模块声明(不安全定义表)
}  // namespace 标准库::语言核心::不安全
