// 小数的算术与文本。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数据结构::小数操作 {
extern 值 加, 乘, 除以, 减, 小数表示, 表示, 理解小数;
跳转 初始化(值 *帧);
}  // namespace 标准库::数据结构::小数操作
