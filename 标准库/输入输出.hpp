// 输入输出的汇集模块：子模块的名字。模块没有运行时内容，单元都是元。
#pragma once
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::汇集::输入输出 {
extern 值 笔;
跳转 初始化(值 *帧);
}  // namespace 标准库::汇集::输入输出
