// 柯里化与逆柯里化。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数据结构::函数操作 {
extern 值 柯里化;
extern 值 逆柯里化;
跳转 初始化(值 *帧);
}  // namespace 标准库::数据结构::函数操作
