/*
 * Lets C++ tests call runtime functions from a host frame at the bottom of the runtime stack. The
 * runtime must be started first, and the host state reset before the kept slots are used. A call
 * applies its arguments one by one and returns the last value together with the text of a caught
 * exception.
 */
#include "测试/宿主调用.hpp"

#include <cstddef>
#include <cstring>

#include "运行时支持库/原生/运行时栈.hpp"
#include "禾语终端/入口.hpp"

namespace {
// 宿主帧是栈底的帧：槽 5 存被替换的处理器，7 起放函数与实参。
值 保留格们[保留格数];
std::optional<std::string> 截住的异常;

值 *宿主帧() { return 禾语栈开始; }

跳转 截异常处理器(值 *帧) {
  值 v = 帧[6];
  截住的异常 = 是串(v) ? std::string(串字节(v), 串长度(v)) : std::string("（非字符串异常）");
  return {nullptr, 帧};
}
}  // namespace

void 启动禾语库(int 参数数量, char **参数值) {
  启动运行时(参数数量, 参数值);
  禾语终端::入口::运行顶层表达式 = false;  // 只要各模块的定义，不运行外壳本身
  运行程序入口();
  for (auto &格 : 保留格们) 禾语_登记垃圾回收根(静态对象指针值(&格));
}

void 重置宿主状态() {
  for (auto &格 : 保留格们) 格 = 元;
  准备宿主帧(宿主帧());
}

值 &保留格(int i) { return 保留格们[i]; }

应用结果 逐个应用(const 值 &函数, std::initializer_list<值> 实参, bool 截住异常) {
  值 *T = 宿主帧();
  准备宿主帧(T);
  int k = 宿主备实参(T, 函数, 实参);
  T[5] = 禾语_获取当前异常处理器();
  if (截住异常) 禾语_设置当前异常处理器(闭包<截异常处理器>());
  截住的异常.reset();
  // Slot 7 holds the function, then each partial result; k arguments are read from slots 8 to 7 +
  // k.
  for (int i = 0; i < k && !截住的异常; ++i) T[7] = 宿主应用一次(T, T[7], T[8 + i]);
  禾语_设置当前异常处理器(T[5]);
  return {T[7], 截住的异常};
}

值 串(const std::string &文本) {
  // 阈值以下放得下就不回收，嵌套的表达式不会因此失效；大串才走会回收的路。
  // 按有符号比：分配指针已过阈值时差为负，也走会回收的路。
  uint64_t L = 文本.size() + 1;
  if (禾语_当前堆垃圾回收阈值 - 禾语_当前分配指针 < static_cast<std::ptrdiff_t>(堆串槽位数(L)))
    return 新建堆串(文本.data(), 文本.size());
  值 *p = 分配(堆串槽位数(L));
  p[0] = {0, (L << 16) | 种类_串头};
  std::memcpy(reinterpret_cast<char *>(p + 1), 文本.data(), 文本.size());
  return {reinterpret_cast<uint64_t>(p), (L << 16) | 种类_堆串};
}

值 列(const std::vector<值> &元素) {
  // 小块分配不回收，元素一直有效。
  值 尾 = 无字段构造值(1);
  for (size_t i = 元素.size(); i-- > 0;) 尾 = 构造(2, 元素[i], 尾);
  return 尾;
}
