// 运行时核心：配置、主堆与复制回收、禾语栈、续延异常表、异常处理器。
#pragma once
#include <cstddef>
#include <initializer_list>

#include "值.hpp"

// —— 运行时全局量（单线程，不加锁）——
extern uint64_t 栈大小;
extern uint64_t 初始堆大小值;
extern uint64_t 最大堆大小;
extern 值 *禾语栈开始;
extern 值 *禾语栈结束;
extern 值 *禾语栈垃圾回收阈值;
extern 值 *当前堆;
extern 值 *当前堆结束;
// The next free cell: 分配 returns this address and moves it up, so the cells from here to 当前堆结束 are
// unused.
extern 值 *禾语_当前分配指针;
// 分配 does not test this threshold, only 当前堆结束, so small allocations may run past it between two
// collection points.
extern 值 *禾语_当前堆垃圾回收阈值;
extern 值 *禾语_栈指针;
extern uint8_t 垃圾回收调试标记;
extern uint8_t 应扩展堆;
extern uint64_t 垃圾回收次数;
extern 值 当前异常处理器;
extern int32_t 全局参数数量;
extern char **全局参数值;
extern int32_t 垃圾回收根数量;

inline constexpr uint64_t 默认栈大小 = 33554432;
inline constexpr uint64_t 默认初始堆大小 = 16777216;
inline constexpr uint64_t 默认最大堆大小 = 2147483648ull;
inline constexpr int32_t 垃圾回收根上限 = 65536;

// 压力构建：每个回收点都回收，旧堆设为不可访问，回收后校验新堆。
#ifdef 禾语_压力回收
inline constexpr bool 压力回收 = true;
#else
inline constexpr bool 压力回收 = false;
#endif

// —— 终止 ——
[[noreturn]] void 报错并中止(const char *文本);
[[noreturn]] void 禾语_运行时报错并中止(值 消息, 值 v);
[[noreturn]] void 堆空间用尽();

// —— 启动 ——
// 启动的前半：去掉性能分析开关，读配置，建主堆，装全局异常处理器，播随机种子，建禾语栈。
void 启动运行时(int 参数数量, char **参数值);
// 启动的后半：在栈底建初始帧，运行蹦床直到程序入口返回。
void 运行程序入口();

// —— 蹦床 ——
inline void 运行蹦床(跳转 j) {
  while (j.目标) j = j.目标(j.帧);
}
// Functions of this shape return the next jump instead of making it, so 运行蹦床 can run a long chain
// without deepening the C++ stack. A jump whose 目标 is null ends the loop.
跳转 禾语程序退出续延(值 *帧);
跳转 全局异常处理器(值 *帧);
跳转 禾语_程序入口(值 *帧);  // 在组装处（程序/）：按固定顺序初始化各模块

// —— 回收 ——
void 禾语_登记垃圾回收根(值 地址);
void 禾语_函数调用前垃圾回收(值 *帧, uint64_t 已设槽位数);
// 原生函数要大块空间时调用：先确保有 槽位数 格，必要时回收（临时根随之更新）乃至在上限内扩堆，
// 否则报告堆空间用尽。返回时 禾语_当前分配指针 之后至少有 槽位数 格可写。
void 禾语_请求堆空间(uint64_t 槽位数, std::initializer_list<值 *> 临时根 = {});

// 小块分配：两个回收点之间只做有界的小分配，靠阈值之后的一成余量；
// 这里不回收（调用方的 C++ 局部值会失效），余量不够就报告堆空间用尽，绝不越界。
inline 值 *分配(uint64_t 槽位数) {
  值 *p = 禾语_当前分配指针;
  // Compares the cells left with the request, so a huge 槽位数 cannot overflow a pointer sum. With 5
  // cells left, a request for 5 passes and one for 6 aborts before the pointer moves.
  if (static_cast<uint64_t>(当前堆结束 - p) < 槽位数) [[unlikely]] 堆空间用尽();
  禾语_当前分配指针 = p + 槽位数;
  return p;
}

// —— 堆串：堆的唯一入口（原生与库都从这里建串）——
// 串长上限：四十二亿九千四百九十六万七千二百九十四字节。
inline constexpr uint64_t 串长上限 = 4294967294ull;
// 新建一个长 字节数 的堆串（内容未写，NUL 已在），必要时先回收；临时根随之更新。
值 新建堆串(uint64_t 字节数, std::initializer_list<值 *> 临时根 = {});
// 字节须在堆外（原生缓冲、静态文本）：分配可能回收。
值 新建堆串(const char *字节, uint64_t 字节数);
// 不回收：调用方已用 禾语_请求堆空间 备足 堆串槽位数(字节数 + 1) 格（一次备齐多个串时用）。
值 在已备空间建堆串(const char *字节, uint64_t 字节数);
// 刚建好的堆串的字节，写内容用；只在下次分配之前有效。
inline char *可写字节(值 新串) { return const_cast<char *>(串字节(新串)); }

// 小元组：元素依次放进新分配的格子（不回收，元素里的堆值不会失效）。
template <class... 值们>
值 元组(值们... 元素) {
  constexpr uint64_t n = sizeof...(元素);
  // An empty tuple takes no heap cell: its pointer is null and its length 0.
  if constexpr (n == 0) {
    return 元组值(nullptr, 0);
  } else {
    值 *p = 分配(n);
    // The comma fold runs left to right, so 元组(a, b) stores a in p[0] and b in p[1].
    uint64_t i = 0;
    ((p[i++] = 元素), ...);
    return 元组值(p, n);
  }
}

// —— 续延异常表与当前处理器 ——
值 禾语_获取下个续延异常编号();
值 禾语_设置续延异常处理器(值 编号, 值 v);
值 禾语_获取续延异常处理器(值 编号);
值 禾语_获取当前异常处理器();
值 禾语_设置当前异常处理器(值 闭包);
extern uint64_t 续延异常表大小;

// 压力构建的堆校验：每个指针类单元都指向新堆里的合法对象，且无转移单元。
void 校验堆();
// 校验一个单元，不合法就报告 位置 并中止（测试辅助也用它查出已失效的堆值）。
void 校验值(const 值 &c, const char *位置);
