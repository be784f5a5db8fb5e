/*
 * Implements the string primitives on byte positions: comparison, slicing, JSON decoding,
 * splitting into UTF-8 characters, joining and number conversion. Functions that build a string
 * typically work out the final length, allocate once and then copy. An allocation can move heap
 * strings, so source strings are passed to it by address and their byte pointers are fetched again
 * afterwards. Out-of-range positions abort, except in 禾语_字符串匹配, which answers false.
 */
#include "字符串.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "运行时栈.hpp"

// —— 边界与计数 ——

uint64_t 通字符数(const char *s, uint64_t n) {
  if (n == 0) return 0;
  const auto *p = reinterpret_cast<const signed char *>(s);
  // 非续字节按有符号看都不小于 −64。先六十四字节一块（编译器向量化），再八字节，再逐个。
  uint64_t 数 = 1, i = 1;
  // The first byte counts as a start whatever it is, hence 数 = 1. Continuation bytes 0x80 to 0xBF
  // read as -128 to -65, so E7 A6 BE 61 counts 2.
  for (; i + 64 <= n; i += 64) {
    unsigned 块 = 0;
    for (int k = 0; k < 64; ++k) 块 += p[i + k] >= -64;
    数 += 块;
  }
  for (; i + 8 <= n; i += 8) {
    unsigned 块 = 0;
    for (int k = 0; k < 8; ++k) 块 += p[i + k] >= -64;
    数 += 块;
  }
  for (; i < n; ++i) 数 += p[i] >= -64;
  return 数;
}

void 累计拼接长度(uint64_t &总长, uint64_t 加长) {
  // Checked after each addition; with string lengths from a 32-bit field, the 64-bit sum cannot
  // wrap before the limit is noticed.
  总长 += 加长;
  if (总长 > 4294967295ull) 报错并中止("通字符拼接结果超过运行时长度上限");
}

// —— 小工具 ——

static uint64_t 字节数(值 s) { return 串长度(s); }
static const unsigned char *无符号字节(值 s) { return reinterpret_cast<const unsigned char *>(串字节(s)); }

static 值 对子(值 甲, 值 乙) {
  值 *p = 分配(2);
  p[0] = 甲;
  p[1] = 乙;
  return 元组值(p, 2);
}

值 复制字节片段(值 s, uint64_t 起, uint64_t 长) {
  值 r = 新建堆串(长, {&s});
  std::memcpy(可写字节(r), 串字节(s) + 起, 长);
  return r;
}

// —— 量长、比较、匹配 ——

值 禾语_字符串字节长度(值 s) { return 整数值(static_cast<int64_t>(字节数(s))); }
值 禾语_字符串字节数组长度(值 a) { return 整数值(static_cast<int64_t>(字节数(a))); }
值 禾语_字符串获取字节数组(值 s) { return s; }

值 禾语_字符串相等(值 a, 值 b) {
  return 爻值(字节数(a) == 字节数(b) && std::memcmp(串字节(a), 串字节(b), 字节数(a)) == 0);
}

值 禾语_是子字符串(值 子串, 值 s) {
  if (字节数(子串) > 字节数(s)) return 阴值;
  return 爻值(查找子串(串字节(s), 串字节(s) + 字节数(s), 串字节(子串), 字节数(子串)) != nullptr);
}

值 禾语_字符串匹配(值 s, 值 i, 值 t) {
  int64_t 位 = 取整数(i);
  // A position equal to the length is allowed; only an empty t matches there.
  if (位 < 0 || static_cast<uint64_t>(位) > 字节数(s)) return 阴值;
  uint64_t 起 = static_cast<uint64_t>(位);
  if (字节数(s) - 起 < 字节数(t)) return 阴值;
  return 爻值(std::memcmp(串字节(s) + 起, 串字节(t), 字节数(t)) == 0);
}

// —— 按字节位置取 ——

值 禾语_字符转整数(值 s, 值 i) {
  int64_t 位 = 取整数(i);
  if (位 < 0 || static_cast<uint64_t>(位) > 字节数(s)) 报错并中止("字符串取字节：序数越界");
  return 整数值(无符号字节(s)[位]);  // 位 = 长度 时读到结尾零字节
}

值 禾语_字节转字符串(值 n) {
  int64_t 字节 = 取整数(n);
  if (字节 < 1 || 字节 > 255) 报错并中止("字节转字符串只接受一至二百五十五之间的整数");
  值 r = 新建堆串(1);
  可写字节(r)[0] = static_cast<char>(字节);
  return r;
}

值 禾语_子字符串从字节序数开始(值 s, 值 i) {
  int64_t 位 = 取整数(i);
  if (位 < 0 || static_cast<uint64_t>(位) > 字节数(s)) 报错并中止("取子字符串：序数越界");
  return 复制字节片段(s, static_cast<uint64_t>(位), 字节数(s) - static_cast<uint64_t>(位));
}

值 禾语_字符串获取字节序数当前字符(值 s, 值 i) {
  int64_t 位 = 取整数(i);
  // Unlike slicing, the position just past the end is refused, since no character starts there.
  if (位 < 0 || static_cast<uint64_t>(位) >= 字节数(s)) 报错并中止("取 UTF-8 字符：序数越界");
  uint64_t 起 = static_cast<uint64_t>(位);
  return 复制字节片段(s, 起, 字符末(串字节(s), 字节数(s), 起) - 起);
}

// —— JSON 字符串 ——

// 反斜杠后的字节解成的字节；不合法时为 −1。
static int JSON转义(unsigned char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return 0x08;
    case 'f': return 0x0C;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    // Unicode escapes introduced by u also land here and are rejected.
    default: return -1;
  }
}

值 禾语_字符串获取JSON字符串(值 s, 值 i) {
  int64_t 位 = 取整数(i);
  uint64_t n = 字节数(s);
  if (位 < 0 || static_cast<uint64_t>(位) >= n) 报错并中止("JSON 字符串开始序数越界");
  uint64_t 起 = static_cast<uint64_t>(位);
  const unsigned char *b = 无符号字节(s);
  if (b[起] != '"') 报错并中止("JSON字符串必须以引号开始");
  uint64_t 闭 = 起 + 1;
  while (闭 < n && b[闭] != '"') 闭 += b[闭] == '\\' ? 2 : 1;
  // A backslash as the last byte pushes 闭 past n, which is why this tests with >=.
  if (闭 >= n) 报错并中止("JSON字符串必须以引号结束");
  // 先校验并数出解码后的长度，再一次写成。
  uint64_t 解码长 = 0;
  // An escape takes two input bytes but counts once, because ++k inside the test skips its second
  // byte.
  for (uint64_t k = 起 + 1; k < 闭; ++k, ++解码长) {
    if (b[k] == '\\' && JSON转义(b[++k]) < 0) 报错并中止("JSON字符串中的转义字符不合法");
  }
  值 r = 新建堆串(解码长, {&s});
  b = 无符号字节(s);
  char *出 = 可写字节(r);
  for (uint64_t k = 起 + 1; k < 闭; ++k) *出++ = static_cast<char>(b[k] == '\\' ? JSON转义(b[++k]) : b[k]);
  // The second item is the input consumed, quotes included: a quoted a, backslash, n is 5 bytes in
  // and 2 out.
  return 对子(r, 整数值(static_cast<int64_t>(闭 - 起 + 1)));
}

// —— 通字符 ——

值 禾语_获取通字符(值 s) {
  uint64_t n = 字节数(s);
  if (n == 0) return 对子(元组值(nullptr, 0), 整数值(0));
  uint64_t 个数 = 通字符数(串字节(s), n);
  // 元组、全部通字符串、数组对子。
  禾语_请求堆空间(个数 + 通字符串槽位上界(个数, n) + 2, {&s});
  值 *格 = 分配(个数);
  // b stays valid through the loop because the space for every piece was reserved beforehand.
  const char *b = 串字节(s);
  uint64_t 起 = 0;
  for (uint64_t k = 0; k < 个数; ++k) {
    uint64_t 末 = 字符末(b, n, 起);
    格[k] = 在已备空间建堆串(b + 起, 末 - 起);
    起 = 末;
  }
  return 对子(元组值(格, 个数), 整数值(static_cast<int64_t>(个数)));
}

值 禾语_字符串拼接(值 a, 值 b) {
  uint64_t 总长 = 字节数(a) + 字节数(b);
  if (总长 >= (1ull << 32)) 报错并中止("字符串拼接结果超过运行时长度上限");
  值 r = 新建堆串(总长, {&a, &b});
  std::memcpy(可写字节(r), 串字节(a), 字节数(a));
  std::memcpy(可写字节(r) + 字节数(a), 串字节(b), 字节数(b));
  return r;
}

值 禾语_通字符拼接(值 数组) {
  值 元素们 = 元组元素(数组, 0);
  uint64_t 个数 = static_cast<uint64_t>(取整数(元组元素(数组, 1)));
  uint64_t 总长 = 0;
  for (uint64_t k = 0; k < 个数; ++k) 累计拼接长度(总长, 字节数(元组元素(元素们, k)));
  值 r = 新建堆串(总长, {&数组});
  char *出 = 可写字节(r);
  元素们 = 元组元素(数组, 0);
  for (uint64_t k = 0; k < 个数; ++k) {
    值 e = 元组元素(元素们, k);
    std::memcpy(出, 串字节(e), 字节数(e));
    出 += 字节数(e);
  }
  return r;
}

// —— 数字文本 ——

// 按格式写一个数：先问长度，再直接写进堆串（堆串本有结尾零字节的位置）。
template <class 数>
static 值 格式化(const char *格式, 数 x) {
  // snprintf with no buffer returns the length without the NUL; the second call needs one more
  // byte for it.
  int 长 = std::snprintf(nullptr, 0, 格式, x);
  if (长 <= 0) 报错并中止("复制 C 字符串时长度必须包含结尾零字节");
  值 r = 新建堆串(static_cast<uint64_t>(长));
  std::snprintf(可写字节(r), static_cast<size_t>(长) + 1, 格式, x);
  return r;
}

值 禾语_整数转字符串(值 n) { return 格式化("%lld", static_cast<long long>(取整数(n))); }
值 禾语_小数转字符串(值 x) { return 格式化("%lf", 取小数(x)); }
// Parsing stops at the first unsuitable character: 12ab gives 12, no digits give 0, and values out
// of range clamp to the long long limits.
值 禾语_字符串转整数(值 s) { return 整数值(static_cast<int64_t>(std::strtoll(串字节(s), nullptr, 10))); }
值 禾语_字符串转小数(值 s) { return 小数值(std::strtod(串字节(s), nullptr)); }
