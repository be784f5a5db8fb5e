// 不加检查的类型转换。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::语言核心::不安全 {
extern 值 不安全转换;
跳转 初始化(值 *帧);
}  // namespace 标准库::语言核心::不安全
