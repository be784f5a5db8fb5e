// 可选值：可有（构造器 1，一个字段）与可无（构造器 2，无字段）。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数据结构::可选值 {
extern 值 或可有, 可有, 可无, 获取可有内容, 可有态射, 有吗, 可选值相等;
跳转 初始化(值 *帧);

// —— C++ 接口 ——
inline constexpr 值 可无值 = 无字段构造值(2);
inline bool 是可有(值 可) { return 构造编号(可) == 1; }
inline 值 可有值(值 内容) { return 构造(1, 内容); }
inline 值 可有内容(值 可) { return 字段(可, 0); }
}  // namespace 标准库::数据结构::可选值
