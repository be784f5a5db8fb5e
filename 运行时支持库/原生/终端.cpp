#include "终端.hpp"

#include <cstdio>

// 按 C 字符串写出（到第一个零字节为止），加换行，立即刷新。
值 禾语_打印行(值 文本) {
  std::printf("%s\n", 串字节(文本));
  std::fflush(stdout);
  return 元;
}
