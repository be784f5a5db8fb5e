// 通用值打印：只看种类与标签，把任意值描述到标准错误。
#pragma once
#include "值.hpp"

// Start with 深度 0; a larger start leaves fewer levels before the cut-off.
void 打印禾语值(值 v, uint64_t 深度);
值 禾语_打印通用值(值 标签文本, 值 v);
