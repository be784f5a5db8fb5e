// 抛出与捕捉异常。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::语言核心::异常 {
extern 值 抛出异常, 发生事故, 内建尝试运行, 尝试运行;
跳转 初始化(值 *帧);
}  // namespace 标准库::语言核心::异常
