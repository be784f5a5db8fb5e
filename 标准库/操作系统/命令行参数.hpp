// 命令行参数：程序名与其后的参数。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::操作系统::命令行参数 {
extern 值 获取程序名, 获取参数;
跳转 初始化(值 *帧);
}  // namespace 标准库::操作系统::命令行参数
