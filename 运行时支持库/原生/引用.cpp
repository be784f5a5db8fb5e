/*
 * Stores mutable references as tuples: a single reference has one slot, an array has n, and writes
 * assign into the slot that the lookup returns.
 */
#include "引用.hpp"

#include <cstdio>

#include "运行时栈.hpp"

值 禾语_新建引用(值 x) {
  值 *格 = 分配(1);
  格[0] = x;
  return 元组值(格, 1);
}

值 禾语_读取引用(值 r) { return 元组元素(r, 0); }

值 禾语_写入引用(值 x, 值 r) {
  元组元素(r, 0) = x;
  return 元;
}

static uint64_t 数组长度(值 n) {
  int64_t 长 = 取整数(n);
  if (长 < 0 || 长 >= (1ll << 32)) 报错并中止("新建引用数组：长度必须在零至四十二亿九千万之间");
  return static_cast<uint64_t>(长);
}

// 新数组的格子从未用过的堆上取，本就是零（元）。
static 值 新建数组(uint64_t n, 值 *初值, 调用处 处 = 调用处()) {
  if (n == 0) return 元组值(nullptr, 0);
  值 无初值 = 元;
  // Reserving may collect, so the initial value is rooted through its pointer and the fill loop
  // reads it from there afterwards.
  已备空间 备(n, {初值 ? 初值 : &无初值}, 处);
  值 *格 = 分配(n);
  if (初值)
    for (uint64_t i = 0; i < n; ++i) 格[i] = *初值;
  return 元组值(格, n);
}

值 禾语_新建引用数组(值 x, 值 n) { return 新建数组(数组长度(n), &x); }
值 禾语_新建未初始化引用数组(值 n) { return 新建数组(数组长度(n), nullptr); }

static 值 &数组格(值 a, 值 i, const char *操作) {
  int64_t 序 = 取整数(i);
  // The sign test comes first because −1 cast to unsigned would be huge; length 3 accepts 0 to 2.
  if (序 < 0 || static_cast<uint64_t>(序) >= 元组长度(a)) {
    char 消息[160];
    std::snprintf(消息, sizeof 消息, "%s：序数 %lld 越界，数组长度 %llu", 操作, static_cast<long long>(序),
                  static_cast<unsigned long long>(元组长度(a)));
    报错并中止(消息);
  }
  return 元组元素(a, static_cast<uint64_t>(序));
}

值 禾语_读取引用数组(值 a, 值 i) { return 数组格(a, i, "读取引用数组"); }

值 禾语_写入引用数组(值 x, 值 i, 值 a) {
  数组格(a, i, "写入引用数组") = x;
  return 元;
}

值 禾语_不安全转换(值 x) { return x; }
