/*
 * Exposes the runtime's three platform checks as 禾语 functions; each body ignores its argument.
 */
#include "标准库/操作系统/系统名称.hpp"

#include "运行时支持库/原生/系统名称.hpp"

namespace 标准库::操作系统::系统名称 {
禾语模块单元(系统名称定义表)

namespace {
禾语表达式函数(当前系统是微软Windows体, 禾语_运行于Windows())
禾语表达式函数(当前系统是苹果MacOS体, 禾语_运行于MacOS())
禾语表达式函数(当前系统是Linux体, 禾语_运行于Linux())
}  // namespace

禾语模块初始化(系统名称定义表)
}  // namespace 标准库::操作系统::系统名称
