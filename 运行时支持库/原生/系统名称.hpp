// 构建平台的名称。
#pragma once
#include "值.hpp"

// At most one of these three answers true on a given build.
值 禾语_运行于Windows();
值 禾语_运行于MacOS();
值 禾语_运行于Linux();
