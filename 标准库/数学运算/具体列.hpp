// 具体列：整数列与小数列的和。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数学运算::具体列 {
extern 值 求和, 小数列求和;
跳转 初始化(值 *帧);
}  // namespace 标准库::数学运算::具体列
