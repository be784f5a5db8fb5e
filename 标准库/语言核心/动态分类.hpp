// 动态分类：本模块没有定义，只占启动顺序中的位置。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::语言核心::动态分类 {
跳转 初始化(值 *帧);
}  // namespace 标准库::语言核心::动态分类
