/*
 * Exposes environment variables, the command line and a monotonic clock as runtime values; an
 * absent variable is told apart from an empty one by the flag in its result tuple.
 */
#include "环境.hpp"

#include <cstdlib>
#include <ctime>

#include "运行时栈.hpp"

值 禾语_获取环境变量(值 名称) {
  const char *内容 = std::getenv(串字节(名称));
  if (!内容) return 元组(阴值, 新建堆串(0));
  值 s = 新建堆串(内容, std::strlen(内容));
  return 元组(阳值, s);
}

// 程序名与参数是静态串，直接指着进程自己的参数字节。
值 禾语_获取命令行程序名() { return 静态串值(全局参数值[0]); }

值 禾语_获取命令行参数() {
  uint64_t n = 全局参数数量 > 1 ? static_cast<uint64_t>(全局参数数量 - 1) : 0;
  // One reservation covers the n argument cells and the two-cell result tuple, so 元素 cannot move
  // before it is returned.
  禾语_请求堆空间(n + 2);
  值 *元素 = n ? 分配(n) : nullptr;
  for (uint64_t i = 0; i < n; ++i) 元素[i] = 静态串值(全局参数值[i + 1]);
  return 元组(元组值(元素, n), 整数值(static_cast<int64_t>(n)));
}

值 禾语_获取当前纳秒时间() {
  struct timespec 现在;
  clock_gettime(CLOCK_MONOTONIC, &现在);
  int64_t 纳秒 = static_cast<int64_t>(现在.tv_sec) * 1000000000 + 现在.tv_nsec;
  return 小数值(static_cast<double>(纳秒));
}
