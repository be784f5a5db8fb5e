/*
 * Supplies runtime primitives: heap strings, byte-string access, integer and float arithmetic,
 * random numbers, process exit, local time and platform tests. The string builders reserve heap
 * space first and copy afterwards, because a reservation may run a collection that moves objects.
 * Bad lengths, indexes and byte values abort with a message, while division by zero and
 * out-of-range float conversions yield defined results.
 */
#include "杂项.hpp"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "终端.hpp"
#include "运行时栈.hpp"

// 在分配指针处写串头与清零的末格，字节留给调用方。
static 值 建空白堆串(uint64_t 字节数) {
  // L includes the closing NUL: five bytes give L = 6, which takes one header slot and one byte
  // slot.
  uint64_t L = 字节数 + 1;
  uint64_t 槽位数 = 堆串槽位数(L);
  值 *p = 分配(槽位数);
  p[0] = {0, (L << 16) | 种类_串头};
  p[槽位数 - 1] = 元;  // 末格清零，NUL 与补齐字节都是零
  return {reinterpret_cast<uint64_t>(p), (L << 16) | 种类_堆串};
}

// Pass the address of a heap value still needed afterwards in 临时根. The reservation may collect,
// and other C++ locals would then keep stale addresses.
值 新建堆串(uint64_t 字节数, std::initializer_list<值 *> 临时根) {
  if (字节数 > 串长上限) 报错并中止("字节串长度超过运行时上限");
  禾语_请求堆空间(堆串槽位数(字节数 + 1), 临时根);
  return 建空白堆串(字节数);
}

值 在已备空间建堆串(const char *字节, uint64_t 字节数) {
  if (字节数 > 串长上限) 报错并中止("字节串长度超过运行时上限");
  值 s = 建空白堆串(字节数);
  std::memcpy(const_cast<char *>(串字节(s)), 字节, 字节数);
  return s;
}

值 新建堆串(const char *字节, uint64_t 字节数) {
  值 s = 新建堆串(字节数);
  std::memcpy(const_cast<char *>(串字节(s)), 字节, 字节数);
  return s;
}

值 禾语_字节串_空() { return 新建堆串(0); }
值 禾语_字节串_长度(值 b) { return 整数值(static_cast<int64_t>(串长度(b))); }

值 禾语_字节串_取字节(值 b, 值 i) {
  int64_t n = 取整数(i);
  if (n < 0 || static_cast<uint64_t>(n) >= 串长度(b)) 报错并中止("字节串取字节：序数越界");
  return 整数值(static_cast<unsigned char>(串字节(b)[n]));
}

值 禾语_字节串_从字符串(值 s) { return s; }

值 禾语_字节串_单字节(值 n) {
  int64_t 字节 = 取整数(n);
  if (字节 < 0 || 字节 > 255) 报错并中止("构造单字节串：字节必须在零至二百五十五之间");
  值 s = 新建堆串(1);
  const_cast<char *>(串字节(s))[0] = static_cast<char>(字节);
  return s;
}

值 禾语_字节串_拼接(值 a, 值 b) {
  uint64_t 总长 = 串长度(a) + 串长度(b);
  if (总长 >= (1ull << 32)) 报错并中止("拼接字节串：结果长度超过运行时上限");
  // a and b are handed over by address, so if the reservation moves them, the copies below read
  // from their new locations.
  值 s = 新建堆串(总长, {&a, &b});
  char *目标 = const_cast<char *>(串字节(s));
  std::memcpy(目标, 串字节(a), 串长度(a));
  std::memcpy(目标 + 串长度(a), 串字节(b), 串长度(b));
  return s;
}

// Works on the raw payloads, so overflow wraps modulo 2^64: INT64_MAX plus 1 gives INT64_MIN.
值 禾语_整数加(值 a, 值 b) { return 整数值(static_cast<int64_t>(a.载荷 + b.载荷)); }
值 禾语_整数乘(值 a, 值 b) { return 整数值(static_cast<int64_t>(a.载荷 * b.载荷)); }

值 禾语_整数除(值 a, 值 b) {
  int64_t x = 取整数(a), y = 取整数(b);
  if (y == 0) return 整数值(0);
  // INT64_MIN / -1 does not fit in int64_t, so this divisor must be handled before the real
  // division below.
  if (y == -1) return 整数值(static_cast<int64_t>(0 - a.载荷));  // 最小整数除以 −1 得它自己
  return 整数值(x / y);
}

值 禾语_小数加(值 a, 值 b) { return 小数值(取小数(a) + 取小数(b)); }
值 禾语_小数减(值 a, 值 b) { return 小数值(取小数(a) - 取小数(b)); }
值 禾语_小数乘(值 a, 值 b) { return 小数值(取小数(a) * 取小数(b)); }
值 禾语_小数除(值 a, 值 b) { return 小数值(取小数(a) / 取小数(b)); }

值 禾语_小数转整数(值 x) {
  double d = 取小数(x);
  if (std::isnan(d)) return 整数值(0);
  // 2^63 is the first double too large for int64_t, hence >= here; -2^63 itself still fits, hence
  // < below.
  if (d >= 9223372036854775808.0) return 整数值(INT64_MAX);
  if (d < -9223372036854775808.0) return 整数值(INT64_MIN);
  return 整数值(static_cast<int64_t>(d));
}

值 禾语_整数转小数(值 n) { return 小数值(static_cast<double>(取整数(n))); }

值 禾语_获取随机整数(值 n) {
  int64_t 上界 = 取整数(n);
  uint64_t r = static_cast<uint64_t>(std::rand());
  if (上界 <= 0) return 整数值(static_cast<int64_t>(r));
  return 整数值(static_cast<int64_t>(r % static_cast<uint64_t>(上界)));
}

值 禾语_获取随机小数() { return 小数值(static_cast<double>(std::rand()) / 2147483647.0); }

值 禾语_退出进程(值 状态) { std::exit(static_cast<int>(取整数(状态))); }

值 禾语_死于信号(值 信号) {
  int 号 = static_cast<int>(取整数(信号));
  // Dying by a signal skips the stdio flush that exit performs and would leave the terminal raw,
  // so both are settled before raising.
  std::fflush(nullptr);
  恢复终端输入模式();
  struct sigaction 默认{};
  默认.sa_handler = SIG_DFL;
  sigemptyset(&默认.sa_mask);
  sigaction(号, &默认, nullptr);
  sigset_t 集;
  sigemptyset(&集);
  sigaddset(&集, 号);
  // If the signal stayed blocked, raise would only leave it pending and control would fall through
  // to the exit below.
  sigprocmask(SIG_UNBLOCK, &集, nullptr);
  raise(号);
  std::exit(128 + 号);  // 这个信号的默认动作不是结束进程时
}

值 禾语_获取当前本地日期时间字符串() {
  std::time_t 现在 = std::time(nullptr);
  const char *文本 = std::ctime(&现在);
  if (!文本) 文本 = "";
  return 新建堆串(文本, std::strlen(文本));
}

值 禾语_格式化当前本地日期时间(值 格式) {
  uint64_t 容量 = 2 * 串长度(格式);
  if (容量 == 0) return 新建堆串(0);
  std::time_t 现在 = std::time(nullptr);
  std::tm 本地;
  if (!localtime_r(&现在, &本地)) return 新建堆串(0);
  std::unique_ptr<char[]> 缓冲(new char[容量]);
  size_t n = std::strftime(缓冲.get(), 容量, 串字节(格式), &本地);
  return 新建堆串(缓冲.get(), n);
}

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
