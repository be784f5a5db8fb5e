/*
 * Writes a readable description of a value to stderr, choosing the format by its kind. Tuples and
 * constructors recurse: 打印禾语值 hands their cells to 打印元素序列, which calls it back for each element
 * one level deeper. Both stop with an ellipsis beyond depth 10, so even cyclic data ends.
 */
#include "通用值打印.hpp"

#include <cstdio>

// 元组格式；构造器的字段也按它打印，深度比构造器深一层。
static void 打印元素序列(值 *元素, uint64_t n, uint64_t 深度) {
  if (深度 > 10) {
    std::fputs("...", stderr);
    return;
  }
  std::fprintf(stderr, "元组(%llu): [", static_cast<unsigned long long>(n));
  for (uint64_t i = 0; i < n; ++i) {
    if (i) std::fputs(", ", stderr);
    打印禾语值(元素[i], 深度 + 1);
  }
  std::fputc(']', stderr);
}

void 打印禾语值(值 v, uint64_t 深度) {
  if (深度 > 10) {
    std::fputs("...", stderr);
    return;
  }
  auto 无符号 = [](uint64_t n) { return static_cast<unsigned long long>(n); };
  auto 指针 = [](值 x) { return reinterpret_cast<void *>(x.载荷); };
  switch (种类(v)) {
    case 种类_空值: std::fputs("（空值）", stderr); break;
    case 种类_元组: 打印元素序列(取指针(v), 元组长度(v), 深度); break;
    case 种类_整数: std::fprintf(stderr, "整数：%lld", static_cast<long long>(取整数(v))); break;
    case 种类_小数: std::fprintf(stderr, "小数：%f", 取小数(v)); break;
    // The length field counts the closing NUL, so a field of 4 is printed as 3.
    case 种类_静态串: std::fprintf(stderr, "静态字节串（长度：%llu）", 无符号(长度字段(v) - 1)); break;
    case 种类_爻: std::fprintf(stderr, "爻：%s", v.载荷 ? "阳" : "阴"); break;
    case 种类_函数指针: std::fprintf(stderr, "函数指针：%p", 指针(v)); break;
    case 种类_静态对象指针: std::fprintf(stderr, "静态对象指针：%p", 指针(v)); break;
    case 种类_栈指针: std::fprintf(stderr, "栈指针：%p", 指针(v)); break;
    case 种类_转移地址: std::fprintf(stderr, "转移地址：%p", 指针(v)); break;
    case 种类_堆串: std::fprintf(stderr, "堆字节串（长度：%llu）", 无符号(长度字段(v) - 1)); break;
    case 种类_串头: std::fprintf(stderr, "字节串头（长度：%llu）", 无符号(长度字段(v) - 1)); break;
    case 种类_构造器:
      std::fprintf(stderr, "<构造器(%llu)：", 无符号(构造编号(v)));
      // A constructor uses up two levels: at depth 0 its field list is at 1 and the fields at 2.
      // At depth 10 the list itself becomes an ellipsis.
      打印元素序列(取指针(v), 字段数(v), 深度 + 1);
      std::fputc('>', stderr);
      break;
    default: std::fprintf(stderr, "未知类型：%llu", 无符号(种类(v))); break;
  }
}

值 禾语_打印通用值(值 标签文本, 值 v) {
  std::fprintf(stderr, "[禾语通用值打印] %s: ", 串字节(标签文本));
  打印禾语值(v, 0);
  std::fputc('\n', stderr);
  return 元;
}
