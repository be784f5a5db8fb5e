/*
 * Implements integer and floating-point arithmetic, conversions and random numbers on runtime
 * values, giving fixed integer results where plain C++ division or casting would be undefined.
 */
#include "数.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

值 禾语_整数加(值 a, 值 b) { return 整数值(static_cast<int64_t>(a.载荷 + b.载荷)); }
值 禾语_整数乘(值 a, 值 b) { return 整数值(static_cast<int64_t>(a.载荷 * b.载荷)); }

值 禾语_整数除(值 a, 值 b) {
  int64_t x = 取整数(a), y = 取整数(b);
  if (y == 0) return 整数值(0);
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
  // 2^63 is exact as a double but INT64_MAX is not, so the test uses >=. Values beyond either end
  // saturate; −2^63 itself passes through the cast.
  if (d >= 9223372036854775808.0) return 整数值(INT64_MAX);
  if (d < -9223372036854775808.0) return 整数值(INT64_MIN);
  return 整数值(static_cast<int64_t>(d));
}

值 禾语_整数转小数(值 n) { return 小数值(static_cast<double>(取整数(n))); }

值 禾语_获取随机整数(值 n) {
  int64_t 上界 = 取整数(n);
  uint64_t r = static_cast<uint64_t>(std::rand());
  // A bound of zero or less returns the raw number; otherwise 17 with bound 5 gives 2.
  if (上界 <= 0) return 整数值(static_cast<int64_t>(r));
  return 整数值(static_cast<int64_t>(r % static_cast<uint64_t>(上界)));
}

值 禾语_获取随机小数() { return 小数值(static_cast<double>(std::rand()) / 2147483647.0); }
