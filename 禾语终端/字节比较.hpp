// 外壳各模块在 C++ 侧比较字符串：逐字节，与字符串相等吗同义。
#pragma once
#include <cstring>

#include "运行时支持库/原生/值.hpp"

namespace 禾语终端 {
inline bool 串等于文字(值 s, const char *文字) {
  uint64_t n = std::strlen(文字);
  // memcmp runs only once the lengths agree, so it stays inside both strings.
  return 串长度(s) == n && std::memcmp(串字节(s), 文字, n) == 0;
}

inline bool 两串相等(值 甲, 值 乙) {
  return 串长度(甲) == 串长度(乙) && std::memcmp(串字节(甲), 串字节(乙), 串长度(甲)) == 0;
}

// 分隔字符：空格、制表符、全角空格 U+3000；字节是一个字符的。
inline bool 是分隔字节(const char *字节, uint64_t 长) {
  // The length is tested first, so three bytes are read only when the character has three.
  return (长 == 1 && (字节[0] == ' ' || 字节[0] == '\t')) || (长 == 3 && std::memcmp(字节, "\xE3\x80\x80", 3) == 0);
}

// 有字节大于 127，即有字符的首字节大于 127。
inline bool 含非阿斯基字节(值 s) {
  const char *p = 串字节(s);
  for (uint64_t i = 0; i < 串长度(s); ++i)
    if (static_cast<unsigned char>(p[i]) > 127) return true;
  return false;
}
}  // namespace 禾语终端
