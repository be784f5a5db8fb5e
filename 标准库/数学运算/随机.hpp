// C 库随机数：启动时以秒数播种。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数学运算::随机 {
extern 值 获取随机整数, 获取随机小数;
跳转 初始化(值 *帧);
}  // namespace 标准库::数学运算::随机
