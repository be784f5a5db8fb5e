// 字符串：量长、比较、查找、按字节位置切取、取 UTF-8 字符、拆成通字符与拼回、读 JSON 字符串、数字文本。
// 位置与长度都按字节计；字符只凭续字节（0x80–0xBF）认出。
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "运行时栈.hpp"
#include "值.hpp"

// —— 通字符的边界 ——
// 字符从串的首字节起，也从之后每个不是续字节的字节起，向后包含紧随的续字节。
inline bool 是续字节(unsigned char b) { return (b & 0xC0) == 0x80; }
// 位置 p（0 ≤ p ≤ n）是否落在字符边界上：串首、串尾或非续字节处。
inline bool 是字符边界(const char *s, uint64_t n, uint64_t p) {
  return p == 0 || p == n || !是续字节(static_cast<unsigned char>(s[p]));
}
// 从 p 处开始的字符之后的位置。
inline uint64_t 字符末(const char *s, uint64_t n, uint64_t p) {
  ++p;
  while (p < n && 是续字节(static_cast<unsigned char>(s[p]))) ++p;
  return p;
}
// 严格地解出 s[p] 起的一个 UTF-8 字符（p < n）：码位与字节数。坏首字节、截断、超长编码、代理区与
// U+10FFFF 以上都不合法：码位 −1，字节数 1。
struct 解出字符 {
  int32_t 码位;
  uint64_t 长;
};
inline 解出字符 解一个字符(const unsigned char *s, uint64_t n, uint64_t p) {
  unsigned char c = s[p];
  if (c < 0x80) return {c, 1};
  uint64_t 宽;
  uint32_t 码位, 下限 = 0x80, 上限 = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    宽 = 2;
    码位 = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    宽 = 3;
    码位 = c & 0x0F;
    if (c == 0xE0) 下限 = 0xA0;
    if (c == 0xED) 上限 = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    宽 = 4;
    码位 = c & 0x07;
    if (c == 0xF0) 下限 = 0x90;
    if (c == 0xF4) 上限 = 0x8F;
  } else {
    return {-1, 1};
  }
  if (n - p < 宽) return {-1, 1};
  for (uint64_t k = 1; k < 宽; ++k) {
    unsigned char d = s[p + k];
    if (d < (k == 1 ? 下限 : 0x80) || d > (k == 1 ? 上限 : 0xBF)) return {-1, 1};
    码位 = (码位 << 6) | (d & 0x3F);
  }
  return {static_cast<int32_t>(码位), 宽};
}
// 前 n 个字节里的字符数（成块比较）。
uint64_t 通字符数(const char *s, uint64_t n);
// 拆一个 字节数 字节、个数 个字符的串时，全部通字符串所占槽位数的上界。
inline uint64_t 通字符串槽位上界(uint64_t 个数, uint64_t 字节数) { return 2 * 个数 + 字节数 / 16 + 1; }
// s 的 [起, 起+长) 复制成新堆串（可能回收；s 是自己的副本，作临时根）。
值 复制字节片段(值 s, uint64_t 起, uint64_t 长);
// 拼接时累计长度：超过四十二亿九千四百九十六万七千二百九十五字节即中止。
void 累计拼接长度(uint64_t &总长, uint64_t 加长);

// 两遍拼出一个新串：遍历 把各片交给 片(字节, 长) 或 片(串)，第一遍量长，第二遍写。
// 中间的分配可能回收：遍历 每遍都从 根 里的值重取字节，不留别的堆值。
struct 量长片 {
  uint64_t 总长 = 0;
  void operator()(const char *, uint64_t 长) { 累计拼接长度(总长, 长); }
  void operator()(值 s) { 累计拼接长度(总长, 串长度(s)); }
};
struct 写入片 {
  char *出;
  void operator()(const char *字, uint64_t 长) {
    if (长) std::memcpy(出, 字, 长);
    出 += 长;
  }
  void operator()(值 s) { (*this)(串字节(s), 串长度(s)); }
};
template <class 遍历>
值 两遍拼出(遍历 &&遍, std::initializer_list<值 *> 根) {
  量长片 量;
  遍(量);
  值 r = 新建堆串(量.总长, 根);
  写入片 写{可写字节(r)};
  遍(写);
  return r;
}

// [起, 止) 里 模式 第一次出现的位置，找不到时给空指针；用 C 库的 memmem（线性时间）。
inline const char *查找子串(const char *起, const char *止, const char *模式, uint64_t 长) {
  return static_cast<const char *>(memmem(起, static_cast<size_t>(止 - 起), 模式, 长));
}

值 禾语_字符串字节长度(值 s);
值 禾语_字符串字节数组长度(值 a);
值 禾语_字符串获取字节数组(值 s);
值 禾语_字符串相等(值 a, 值 b);
值 禾语_是子字符串(值 子串, 值 s);
值 禾语_字符串匹配(值 s, 值 i, 值 t);
值 禾语_字符转整数(值 s, 值 i);
值 禾语_字节转字符串(值 n);
值 禾语_子字符串从字节序数开始(值 s, 值 i);
值 禾语_字符串获取字节序数当前字符(值 s, 值 i);
值 禾语_字符串获取JSON字符串(值 s, 值 i);
值 禾语_获取通字符(值 s);
值 禾语_字符串拼接(值 a, 值 b);
值 禾语_通字符拼接(值 数组);
值 禾语_整数转字符串(值 n);
值 禾语_小数转字符串(值 x);
值 禾语_字符串转整数(值 s);
值 禾语_字符串转小数(值 s);
