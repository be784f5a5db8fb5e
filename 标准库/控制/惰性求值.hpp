// 惰性求值：行 一个延迟计算。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::控制::惰性求值 {
#define 惰性求值定义表(函, 常) \
  函(行, 1)
禾语模块声明(惰性求值定义表)
}  // namespace 标准库::控制::惰性求值
