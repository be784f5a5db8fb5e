// 系统名称：当前运行在哪个平台上。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::操作系统::系统名称 {
extern 值 当前系统是微软Windows, 当前系统是苹果MacOS, 当前系统是Linux;
跳转 初始化(值 *帧);
}  // namespace 标准库::操作系统::系统名称
