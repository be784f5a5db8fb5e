/*
 * Tells the program which platform it was built for: preprocessor tests fix three constants at
 * compile time, at most one of them true, and the functions box them.
 */
#include "系统名称.hpp"

// 报告真正的构建平台。
#if defined(_WIN32)
static constexpr bool 是Windows = true, 是MacOS = false, 是Linux = false;
#elif defined(__APPLE__)
static constexpr bool 是Windows = false, 是MacOS = true, 是Linux = false;
#elif defined(__linux__)
static constexpr bool 是Windows = false, 是MacOS = false, 是Linux = true;
#else
static constexpr bool 是Windows = false, 是MacOS = false, 是Linux = false;
#endif
值 禾语_运行于Windows() { return 爻值(是Windows); }
值 禾语_运行于MacOS() { return 爻值(是MacOS); }
值 禾语_运行于Linux() { return 爻值(是Linux); }
