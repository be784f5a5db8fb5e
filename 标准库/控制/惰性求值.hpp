// 惰性求值：行 一个延迟计算。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::控制::惰性求值 {
extern 值 行;
跳转 初始化(值 *帧);
}  // namespace 标准库::控制::惰性求值
