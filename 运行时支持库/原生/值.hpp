// 值单元：十六字节，载荷字在前，标签字在后；标签低四位是种类。
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

enum 种类号 : uint64_t {
  种类_空值 = 0,
  种类_元组 = 1,
  种类_整数 = 2,
  种类_小数 = 3,
  种类_静态串 = 4,
  种类_爻 = 5,
  种类_函数指针 = 6,
  种类_静态对象指针 = 7,
  种类_栈指针 = 8,
  种类_转移地址 = 9,
  种类_堆串 = 10,
  种类_串头 = 11,
  种类_毒 = 12,  // 压力构建写进帧顶之上死槽的毒：哪个活处读到它，堆校验就报告
  种类_构造器 = 13,
};

// 成员带默认初值：「值 v;」也是初始化过的，跳过它落到恢复点（case 标号）的函数体编译不过，
// 没有未初始化的值局部量能跨过一次调用。
struct 值 {
  uint64_t 载荷 = 0;
  uint64_t 标签 = 0;
};
static_assert(sizeof(值) == 16);

struct 跳转;
using 代码指针 = 跳转 (*)(值 *帧);
// 蹦床的一步：下一段代码与它的帧；目标为空时蹦床停下。
struct 跳转 {
  代码指针 目标;
  值 *帧;
};

inline constexpr 值 元{0, 0};
inline constexpr 值 阳值{1, 种类_爻};
inline constexpr 值 阴值{0, 种类_爻};

inline constexpr uint64_t 种类(值 v) { return v.标签 & 0xF; }
inline constexpr uint64_t 长度字段(值 v) { return (v.标签 >> 16) & 0xFFFFFFFFull; }

// —— 整数、小数、爻 ——
inline constexpr 值 整数值(int64_t n) {
  // A negative number fills the upper tag bytes with ones, while the low byte stays 02 so 种类 still
  // reads an integer.
  return {static_cast<uint64_t>(n), n < 0 ? 0xFFFFFFFFFFFFFF02ull : 2ull};
}
inline constexpr int64_t 取整数(值 v) { return static_cast<int64_t>(v.载荷); }
inline 值 小数值(double d) {
  值 v{0, 种类_小数};
  std::memcpy(&v.载荷, &d, 8);
  return v;
}
inline double 取小数(值 v) {
  double d;
  std::memcpy(&d, &v.载荷, 8);
  return d;
}
inline constexpr 值 爻值(bool b) { return b ? 阳值 : 阴值; }
// Only the lowest payload bit counts.
inline constexpr bool 取爻(值 v) { return (v.载荷 & 1) != 0; }

// —— 指针类 ——
inline 值 函数指针值(代码指针 p) { return {reinterpret_cast<uint64_t>(p), 种类_函数指针}; }
inline 代码指针 取函数指针(值 v) { return reinterpret_cast<代码指针>(v.载荷); }
inline 值 栈指针值(值 *p) { return {reinterpret_cast<uint64_t>(p), 种类_栈指针}; }
inline 值 静态对象指针值(值 *p) { return {reinterpret_cast<uint64_t>(p), 种类_静态对象指针}; }
inline 值 *取指针(值 v) { return reinterpret_cast<值 *>(v.载荷); }

// —— 元组与闭包 ——
inline 值 元组值(值 *元素, uint64_t n) {
  // The count sits from bit 16 up: three elements give tag 0x30001. An empty tuple carries a null
  // pointer and must not be indexed.
  return {n ? reinterpret_cast<uint64_t>(元素) : 0, (n << 16) | 种类_元组};
}
inline constexpr uint64_t 元组长度(值 v) { return 长度字段(v); }
inline 值 &元组元素(值 v, uint64_t i) { return 取指针(v)[i]; }

// —— 构造器 ——
inline 值 构造值(uint64_t 编号, uint64_t 字段数, 值 *字段) {
  // Number 5 with two fields gives tag 0x5020D. 字段数 reads back four bits, so at most 15 fields
  // fit.
  return {字段数 ? reinterpret_cast<uint64_t>(字段) : 0, (编号 << 16) | (字段数 << 8) | 种类_构造器};
}
inline constexpr 值 无字段构造值(uint64_t 编号) { return {0, (编号 << 16) | 种类_构造器}; }
inline constexpr uint64_t 构造编号(值 v) { return 长度字段(v); }
inline constexpr uint64_t 字段数(值 v) { return (v.标签 >> 8) & 0xF; }
inline 值 &字段(值 v, uint64_t i) { return 取指针(v)[i]; }

// —— 字符串与字节串：L−1 个字节加一个 NUL，L 在标签里 ——
inline constexpr bool 是串(值 v) { return 种类(v) == 种类_静态串 || 种类(v) == 种类_堆串; }
// An empty string has L = 1; a tag with L = 0 would wrap to a huge length.
inline constexpr uint64_t 串长度(值 v) { return 长度字段(v) - 1; }
inline const char *串字节(值 v) {
  // A heap string points at its header cell, so the bytes begin 16 further on; a static string
  // points straight at them.
  return reinterpret_cast<const char *>(种类(v) == 种类_堆串 ? v.载荷 + 16 : v.载荷);
}
// 串的字节，只在下次分配之前有效（回收会挪动堆串）。
inline std::string_view 串视图(值 v) { return {串字节(v), 串长度(v)}; }
// 静态串：字面量与命令行参数，字节须以 NUL 结尾且永不移动。
inline 值 静态串值(const char *s, uint64_t 字节数) {
  // Two bytes plus the NUL give L = 3 and tag 0x30004.
  return {reinterpret_cast<uint64_t>(s), ((字节数 + 1) << 16) | 种类_静态串};
}
inline 值 静态串值(const char *s) { return 静态串值(s, std::strlen(s)); }
// 堆串占的槽位数：串头一格，再加 ⌈L/16⌉ 格字节。
inline constexpr uint64_t 堆串槽位数(uint64_t L) { return 1 + (L + 15) / 16; }
