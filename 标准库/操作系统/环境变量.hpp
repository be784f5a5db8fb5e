// 环境变量。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::操作系统::环境变量 {
extern 值 获取环境变量;
跳转 初始化(值 *帧);
}  // namespace 标准库::操作系统::环境变量
