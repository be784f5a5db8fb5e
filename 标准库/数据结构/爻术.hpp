// 爻的连接词：都是严格的，且、或者 两边都先求值。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数据结构::爻术 {
extern 值 非, 且, 或者, 爻表示, 爻相等;
跳转 初始化(值 *帧);
}  // namespace 标准库::数据结构::爻术
