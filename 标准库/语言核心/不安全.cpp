/*
 * Exposes the runtime's unchecked conversion, passing its single argument straight through.
 */
#include "标准库/语言核心/不安全.hpp"

#include "运行时支持库/原生/引用.hpp"

namespace 标准库::语言核心::不安全 {
禾语模块单元(不安全定义表)

namespace {
禾语表达式函数(不安全转换体, 禾语_不安全转换(参数))
}  // namespace

禾语模块初始化(不安全定义表)
}  // namespace 标准库::语言核心::不安全
