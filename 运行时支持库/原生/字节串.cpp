/*
 * Treats byte strings as the same heap strings that hold text, so conversion from text returns its
 * argument and lengths count bytes.
 */
#include "字节串.hpp"

#include "运行时栈.hpp"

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
  可写字节(s)[0] = static_cast<char>(字节);
  return s;
}

值 禾语_字节串_拼接(值 a, 值 b) {
  uint64_t 总长 = 串长度(a) + 串长度(b);
  if (总长 >= (1ull << 32)) 报错并中止("拼接字节串：结果长度超过运行时上限");
  // Allocation may collect, so a and b are rooted here and their bytes are fetched again
  // afterwards.
  值 s = 新建堆串(总长, {&a, &b});
  char *目标 = 可写字节(s);
  std::memcpy(目标, 串字节(a), 串长度(a));
  std::memcpy(目标 + 串长度(a), 串字节(b), 串长度(b));
  return s;
}
