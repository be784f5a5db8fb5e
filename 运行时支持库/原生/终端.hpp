// 终端与标准流。
#pragma once
#include "值.hpp"

// Writes up to the first NUL byte, then flushes stdout.
值 禾语_打印行(值 文本);
