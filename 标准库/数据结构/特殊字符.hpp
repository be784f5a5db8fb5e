// 特殊字符：换行、四个空格、回车、回车换行。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数据结构::特殊字符 {
extern 值 新行, 制表, 回车, 回车换行;
跳转 初始化(值 *帧);
}  // namespace 标准库::数据结构::特殊字符
