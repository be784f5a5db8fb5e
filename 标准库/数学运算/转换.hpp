// 整数与小数互转。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数学运算::转换 {
extern 值 整数转小数, 小数转整数;
跳转 初始化(值 *帧);
}  // namespace 标准库::数学运算::转换
