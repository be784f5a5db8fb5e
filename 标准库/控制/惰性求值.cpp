/*
 * Defines 行, which runs a delayed computation by tail-calling it with 元.
 */
#include "标准库/控制/惰性求值.hpp"

namespace 标准库::控制::惰性求值 {
禾语模块单元(惰性求值定义表)

namespace {
禾语函数(行体, 0)
  尾调用(参数, 元);
禾语函数结束
}  // namespace

禾语模块初始化(惰性求值定义表)
}  // namespace 标准库::控制::惰性求值
