// 只能逃逸的当前续延。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::语言核心::续延 {
extern 值 以当前续延调用;
跳转 初始化(值 *帧);
}  // namespace 标准库::语言核心::续延
