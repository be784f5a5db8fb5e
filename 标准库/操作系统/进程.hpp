// 进程：以给定状态结束本进程。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::操作系统::进程 {
extern 值 退出;
跳转 初始化(值 *帧);
}  // namespace 标准库::操作系统::进程
