// 运行时核心：启动配置、主堆与 Cheney 复制回收、禾语栈、续延异常表、异常处理器。
//
// 这里守着的不变式：
// - 主堆是一整块零页映射 [当前堆, 当前堆结束)，分配只是推进 禾语_当前分配指针；阈值起初在九成处，
//   回收之后在 存活 + max(八兆, 存活) 处（不过九成，见 忙时阈值），
//   九成之后的一成是两个回收点之间小分配的余量。分配(n) 从不回收，余量不够就报告堆空间用尽。
// - 堆对象：元组与构造器是连续的值单元；堆串是一格串头加 ⌈L/16⌉ 格字节，扫描时整段跳过。
//   回收时旧址第一格换成转移地址。指向堆的只有元组、堆串、构造器三种值。
// - 禾语栈是一块槽 [禾语栈开始, 禾语栈结束)，帧一个接一个往上长，布局是 运行时栈.hpp 的 帧槽。
//   禾语_栈指针 是活栈的顶：函数体进入时与回收点之后设为 帧 + 帧头槽数 + 临时数，其上都是死槽。
// - 根只有三种：登记的根（模块定义、当前异常处理器、测试与基准的保留格），禾语栈上
//   [禾语栈开始, 栈顶) 的每一格，以及原生函数请求大块空间时交来的临时根。C++ 局部变量不是根。
//   续延异常表只存帧地址（栈指针值），不指向堆，不扫描。
// - 回收只在四处发生：调用与尾调用之前（堆过阈值；压力构建里每一次），调用返回后的恢复点，
//   禾语_请求堆空间，以及读按键时没有字节等着的 空闲时回收。调用前栈过八成则报告栈溢出。
//   别处（分配、原生函数的小分配）都不回收，所以两个回收点之间的 C++ 局部堆值有效；
//   跨过回收点的值必须放在帧槽里。
#include "运行时栈.hpp"
#include "终端.hpp"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "可回收原生.hpp"
#include "通用值打印.hpp"

// The stack and heap sizes here count cells of sixteen bytes, not bytes; 65536 cells make one
// megabyte.
uint64_t 栈大小 = 默认栈大小;
uint64_t 初始堆大小值 = 默认初始堆大小;
uint64_t 最大堆大小 = 默认最大堆大小;
值 *禾语栈开始;
值 *禾语栈结束;
值 *禾语栈垃圾回收阈值;
值 *当前堆;
值 *当前堆结束;
值 *禾语_当前分配指针;
值 *禾语_当前堆垃圾回收阈值;
值 *禾语_栈指针;
uint8_t 垃圾回收调试标记;
uint8_t 应扩展堆;
uint64_t 垃圾回收次数;
值 当前异常处理器;
int32_t 全局参数数量;
char **全局参数值;

// Set only while a collection runs; both go back to null once the new heap becomes the current
// one.
static 值 *新堆;
static 值 *新堆结束;
// Holds addresses of cells, not values. A collection rewrites those cells in place, so a
// registered cell must stay where it is.
static 值 *垃圾回收根[垃圾回收根上限];
int32_t 垃圾回收根数量;

// The first number handed out is 1, so entry 0 of the table is never given out.
static uint64_t 上个续延异常编号;
static 值 *续延异常表;
uint64_t 续延异常表大小;

// —— 终止 ——

void 报错并中止(const char *文本) {
  std::fprintf(stderr, "%s\n", 文本);
  // exit runs the atexit hooks, among them the one that restores the terminal; the abort in the
  // next function skips them.
  std::exit(1);
}

void 禾语_运行时报错并中止(值 消息, 值 v) {
  std::fprintf(stderr, "%s\n", 串字节(消息));
  打印禾语值(v, 0);
  std::abort();
}

void 堆空间用尽() {
  std::fprintf(stderr,
               "[运行时栈] 堆空间已经用尽，且当前尚不能执行垃圾回收。\n"
               "堆开始 %p，堆结束 %p，垃圾回收阈值 %p，分配指针 %p\n"
               "堆大小 %td，堆偏移 %td，回收点大小 %td\n",
               static_cast<void *>(当前堆), static_cast<void *>(当前堆结束),
               static_cast<void *>(禾语_当前堆垃圾回收阈值), static_cast<void *>(禾语_当前分配指针),
               当前堆结束 - 当前堆, 禾语_当前分配指针 - 当前堆, 禾语_当前堆垃圾回收阈值 - 当前堆);
  报错并中止("主堆空间已经用尽；请降低垃圾回收阈值，使回收更早发生");
}

// —— 配置 ——

// 按 atoi 的规则读数（前导空白、可选符号、数字）；没有数字时报告无效。
static bool 读取整数设置(const char *文本, long long &读数) {
  // " +5" gives 5 and "12abc" gives 12; text without a leading number is refused. Values beyond
  // the int range are clamped, so a huge heap size becomes INT_MAX while a huge stack size exceeds
  // its limit of 2047 and is refused.
  const char *p = 文本;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const char *数字起点 = (*p == '+' || *p == '-') ? p + 1 : p;
  if (*数字起点 < '0' || *数字起点 > '9') return false;
  long long n = std::strtoll(p, nullptr, 10);
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  读数 = n;
  return true;
}

static void 报告无效设置(const char *变量, const char *文本) {
  std::fprintf(stderr, "禾语：环境变量 %s 的值「%s」无效，沿用默认值\n", 变量, 文本);
}

// 正整数设置；零、负数和没有数字的文本沿用默认值并说明。
static bool 读取正整数设置(const char *变量, long long 上限, long long &读数) {
  const char *文本 = std::getenv(变量);
  // Unset and empty variables keep the default silently; only an unusable value is reported.
  if (!文本 || !*文本) return false;
  long long n;
  if (!读取整数设置(文本, n) || n <= 0 || n > 上限) {
    报告无效设置(变量, 文本);
    return false;
  }
  读数 = n;
  return true;
}

static double 槽位数转兆字节(uint64_t 槽位数) {
  return static_cast<double>(槽位数) * 16.0 / 1048576.0;
}

static void 读取堆配置() {
  long long n;
  if (读取正整数设置("HY_GC_INITIAL_HEAP_SIZE_MB", INT_MAX, n)) 初始堆大小值 = static_cast<uint64_t>(n) * 65536;
  if (读取正整数设置("HY_GC_MAX_HEAP_SIZE_MB", INT_MAX, n)) 最大堆大小 = static_cast<uint64_t>(n) * 65536;
  if (初始堆大小值 != 默认初始堆大小)
    std::fprintf(stderr, "禾语初始堆已设为 %.2f MB\n", 槽位数转兆字节(初始堆大小值));
  if (最大堆大小 != 默认最大堆大小)
    std::fprintf(stderr, "禾语最大堆已设为 %.2f MB\n", 槽位数转兆字节(最大堆大小));
  const char *调试 = std::getenv("HY_GC_DEBUG_FLAG");
  垃圾回收调试标记 = (调试 && std::strcmp(调试, "1") == 0) ? 1 : 0;
}

static void 读取栈配置() {
  long long n;
  // 2048 及以上会让 32 位乘积溢出，不可用。
  if (读取正整数设置("HY_GC_INITIAL_STACK_SIZE_MB", 2047, n)) {
    int32_t 乘积 = static_cast<int32_t>(n) * 1048576;
    栈大小 = static_cast<uint64_t>(static_cast<int64_t>(乘积));
  }
  if (栈大小 != 默认栈大小) std::fprintf(stderr, "禾语初始栈已设为 %.0f MB\n", 槽位数转兆字节(栈大小));
}

static void 去除性能分析开关(int 参数数量, char **参数值) {
  static const char 开关[] = "@禾语:启用性能分析=1";
  static_assert(sizeof(开关) - 1 == 28);
  // k counts the switches directly after the program name. For {prog, switch, a} it is 1: prog
  // moves into slot 1, and the arguments now start there as {prog, a}.
  int k = 0;
  while (k + 1 < 参数数量 && std::strncmp(参数值[k + 1], 开关, 28) == 0) ++k;
  参数值[k] = 参数值[0];
  全局参数值 = 参数值 + k;
  全局参数数量 = 参数数量 - k;
}

// —— 堆块：匿名映射，天然全零 ——

static 值 *映射槽位(uint64_t 槽位数) {
  void *p = mmap(nullptr, 槽位数 * sizeof(值), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<值 *>(p);
}

#ifdef 禾语_压力回收
// 旧堆先设为不可访问并隔离几轮，陈旧指针一碰就出错。
static constexpr int 隔离堆数 = 8;
static struct { 值 *开始; uint64_t 槽位数; } 隔离区[隔离堆数];
static int 隔离位置;
static void 释放旧堆(值 *开始, uint64_t 槽位数) {
  mprotect(开始, 槽位数 * sizeof(值), PROT_NONE);
  auto &格 = 隔离区[隔离位置];
  // The ring slot being reused holds the oldest block, which is really unmapped only now, eight
  // collections after it was retired.
  if (格.开始) munmap(格.开始, 格.槽位数 * sizeof(值));
  格 = {开始, 槽位数};
  隔离位置 = (隔离位置 + 1) % 隔离堆数;
}
#else
// 几百兆写过的页归还系统要几十毫秒：交给一个分离的线程去放，回收不必等它。线程起不来就当场放。
// 这个线程屏蔽所有信号：信号只交给主线程，主线程屏蔽信号的那几步里处理函数就不会在别处跑。
struct 待放堆 {
  void *开始;
  size_t 字节数;
};
static void *放掉旧堆(void *参) {
  auto *堆 = static_cast<待放堆 *>(参);
  munmap(堆->开始, 堆->字节数);
  delete 堆;
  return nullptr;
}
static void 释放旧堆(值 *开始, uint64_t 槽位数) {
  // Whoever runs 放掉旧堆 owns this record and deletes it: the thread if it started, otherwise this
  // function by a direct call.
  auto *堆 = new 待放堆{开始, 槽位数 * sizeof(值)};
  pthread_attr_t 属性;
  if (pthread_attr_init(&属性) != 0) {
    放掉旧堆(堆);
    return;
  }
  pthread_t 线程;
  sigset_t 全部, 原屏蔽;
  sigfillset(&全部);
  // A new thread inherits its creator's mask, so everything is blocked just for the creation and
  // restored straight after.
  pthread_sigmask(SIG_BLOCK, &全部, &原屏蔽);
  bool 起了 = pthread_attr_setdetachstate(&属性, PTHREAD_CREATE_DETACHED) == 0 &&
              pthread_attr_setstacksize(&属性, std::max<size_t>(PTHREAD_STACK_MIN, 65536)) == 0 && pthread_create(&线程, &属性, 放掉旧堆, 堆) == 0;
  pthread_sigmask(SIG_SETMASK, &原屏蔽, nullptr);
  pthread_attr_destroy(&属性);
  if (!起了) 放掉旧堆(堆);
}
#endif

static 值 *九成处(值 *开始, uint64_t 槽位数) {
  return 开始 + static_cast<uint64_t>(static_cast<double>(槽位数) * 90.0 / 100);
}

static void 创建主堆() {
  uint64_t 槽位数 = 初始堆大小值 < 最大堆大小 ? 初始堆大小值 : 最大堆大小;
  值 *堆 = 映射槽位(槽位数);
  if (!堆) 报错并中止("无法初始化主堆");
  当前堆 = 堆;
  当前堆结束 = 堆 + 槽位数;
  禾语_当前堆垃圾回收阈值 = 九成处(堆, 槽位数);
  禾语_当前分配指针 = 堆;
}

static void 安装全局异常处理器() {
  // The default handler is a one-cell tuple in the heap, so the heap must exist first. Registering
  // the variable as a root lets each collection update it when the tuple moves.
  值 *格 = 分配(1);
  格[0] = 函数指针值(全局异常处理器);
  当前异常处理器 = 元组值(格, 1);
  禾语_登记垃圾回收根(静态对象指针值(&当前异常处理器));
}

static void 创建禾语栈() {
  // MAP_NORESERVE asks for no swap reservation up front, and pages take memory only once frames
  // touch them.
  void *p = mmap(nullptr, 栈大小 * sizeof(值), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                 -1, 0);
  if (p == MAP_FAILED) 报错并中止("无法创建禾语栈：内存不足，请减小 HY_GC_INITIAL_STACK_SIZE_MB");
  禾语栈开始 = static_cast<值 *>(p);
  禾语栈结束 = 禾语栈开始 + 栈大小;
  禾语栈垃圾回收阈值 = 禾语栈开始 + static_cast<uint64_t>(static_cast<double>(栈大小) * 80.0 / 100);
  禾语_栈指针 = 禾语栈开始;
}

// The order matters: the heap settings come before the heap, the heap before the handler allocated
// in it, the stack settings before the stack, and stdout buffering before anything is printed
// there.
void 启动运行时(int 参数数量, char **参数值) {
  去除性能分析开关(参数数量, 参数值);
  读取堆配置();
  创建主堆();
  安装全局异常处理器();
  定好标准输出缓冲();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // 父进程忽略 SIGCHLD 时子进程一结束就被内核收走，等它就看不到状态：像别的外壳一样改回默认。
  std::signal(SIGCHLD, SIG_DFL);
  读取栈配置();
  创建禾语栈();
}

void 运行程序入口() {
  值 *帧 = 禾语栈开始;
  写新帧(帧, 帧, 禾语程序退出续延, 1);
  运行蹦床({禾语_程序入口, 帧});
}

跳转 禾语程序退出续延(值 *帧) {
  禾语_栈指针 = 帧;
  return {nullptr, 帧};
}

跳转 全局异常处理器(值 *帧) {
  std::fputs("未捕捉的禾语异常：\n", stderr);
  std::fputs("尝试打印异常值（打印过程也可能失败）：\n", stderr);
  std::fflush(stderr);
  值 异常 = 帧[槽_参数];
  if (是串(异常)) {
    std::fprintf(stderr, "%s\n", 串字节(异常));
  } else {
    打印禾语值(异常, 0);
    std::fputc('\n', stderr);
  }
  std::exit(1);
}

// —— 回收根 ——

void 禾语_登记垃圾回收根(值 地址) {
  if (垃圾回收根数量 >= 垃圾回收根上限) 报错并中止("垃圾回收根数量超过上限");
  垃圾回收根[垃圾回收根数量++] = 取指针(地址);
}

// —— Cheney 复制 ——

static 值 *空闲指针;

// Tuples and constructors have no header in the heap, so their size can be read only from the cell
// that points to them. That is why this takes the referring value and not the object's address.
static inline uint64_t 对象槽位数(值 v) {
  switch (种类(v)) {
    case 种类_元组: return 元组长度(v);
    case 种类_堆串: return 堆串槽位数(长度字段(v));
    default: return 字段数(v);
  }
}

// The mask has one bit for each kind that can point into the heap, so a single shift replaces
// three comparisons.
static inline bool 可指向堆(uint64_t k) { return (1u << 种类_元组 | 1u << 种类_堆串 | 1u << 种类_构造器) >> k & 1; }

// 回收期间当前堆的起点与字节数：一次无符号比较就知道一格是否指着当前堆（新堆与堆外都不在其中）。
static uintptr_t 旧堆起点, 旧堆字节数;

[[noreturn]] static void 新堆空间不足(uint64_t 大小) {
  std::fprintf(stderr, "垃圾回收期间新堆空间不足：新堆大小 %td，堆偏移 %td，请求后偏移 %td，请求大小 %llu\n",
               新堆结束 - 新堆, 空闲指针 - 新堆, 空闲指针 - 新堆 + static_cast<ptrdiff_t>(大小),
               static_cast<unsigned long long>(大小));
  报错并中止("垃圾回收器未为新堆预留足够空间，或对象头标记不正确");
}

__attribute__((always_inline)) inline 值 *复制垃圾回收根(值 *单元) {
  if (!可指向堆(单元->标签 & 0xF)) return 单元;
  值 *p = 取指针(*单元);
  // An address below the old heap wraps to a huge unsigned number, so one comparison rejects both
  // sides. Cells already pointing into the new heap also leave here, so visiting a root twice does
  // no harm.
  if (reinterpret_cast<uintptr_t>(p) - 旧堆起点 >= 旧堆字节数) return 单元;
  // Another cell has already moved this object. Taking its forwarding address keeps shared objects
  // shared and lets cycles end; only the payload changes, because the tag still holds the kind and
  // length.
  if (种类(p[0]) == 种类_转移地址) {
    单元->载荷 = p[0].载荷;
    return 单元;
  }
  uint64_t 大小 = 对象槽位数(*单元);
  if (大小 > static_cast<uint64_t>(新堆结束 - 空闲指针)) [[unlikely]] 新堆空间不足(大小);
  值 *新址 = 空闲指针;
  if (大小 <= 4) {
    for (uint64_t i = 0; i < 大小; ++i) 新址[i] = p[i];
  } else {
    std::memcpy(新址, p, 大小 * sizeof(值));
  }
  空闲指针 += 大小;
  // Must follow the copy, since it overwrites the object's first cell.
  p[0] = {reinterpret_cast<uint64_t>(新址), 种类_转移地址};
  单元->载荷 = reinterpret_cast<uint64_t>(新址);
  return 单元;
}

// 上次回收后新堆里的存活槽位（还没回收过时为 0）。
static uint64_t 回收后存活;

// 回收之后的阈值：再分配 max(忙时回收起点, 存活) 格就回收，不等堆到九成（过了九成仍在九成处）。
// 一个键里建大目录的记录、分配几十兆时，常驻内存也只是存活数据的几倍；回收一次的工夫与存活数据成正比，
// 摊到每格分配上仍然有界。
static constexpr uint64_t 忙时回收起点 = 8 * 65536;
// 压力构建每个回收点都回收，阈值只用来定大块请求要不要扩堆，那与比九成处一样：留在九成处。
static 值 *忙时阈值(值 *分配指针, uint64_t 另要) {
  值 *九成 = 九成处(当前堆, static_cast<uint64_t>(当前堆结束 - 当前堆));
  if constexpr (压力回收) return 九成;
  // With a heap of 4194304 cells, nine tenths lie at 3774873. If 1000000 cells survive, the next
  // collection is due at 2000000; if 2000000 survive, the allowance no longer fits and the
  // nine-tenths mark is used.
  uint64_t 额度 = std::max(忙时回收起点, 回收后存活) + 另要;
  return 分配指针 < 九成 && static_cast<uint64_t>(九成 - 分配指针) > 额度 ? 分配指针 + 额度 : 九成;
}

// 一次回收：栈扫描到 栈顶（不含），临时根由原生函数提供；新堆至少 最小槽位数 格。
static void 回收(值 *栈顶, uint64_t 最小槽位数, std::initializer_list<值 *> 临时根) {
  // In the stress build 校验堆 scans up to this pointer, so it checks exactly the stack cells handled
  // here.
  禾语_栈指针 = 栈顶;
  备下界 = nullptr;  // 回收后之前备下的格子已不在原处
  ++垃圾回收次数;
  if (垃圾回收调试标记) {
    std::fprintf(stderr, "第 %llu 次垃圾回收，当前堆偏移 %td。", static_cast<unsigned long long>(垃圾回收次数),
                 禾语_当前分配指针 - 当前堆);
    std::fflush(stderr);
  }
  uint64_t 旧大小 = static_cast<uint64_t>(当前堆结束 - 当前堆);
  uint64_t 新大小 = 应扩展堆 ? 2 * 旧大小 : 旧大小;
  应扩展堆 = 0;
  if (新大小 < 最小槽位数) 新大小 = 最小槽位数;
  // The maximum is applied last and overrides 最小槽位数, so a caller that asked for a minimum must
  // check the room again afterwards.
  if (新大小 > 最大堆大小) 新大小 = 最大堆大小;
  新堆 = 映射槽位(新大小);
  if (!新堆) 报错并中止("无法分配新的主堆");
  新堆结束 = 新堆 + 新大小;
  空闲指针 = 新堆;
  旧堆起点 = reinterpret_cast<uintptr_t>(当前堆);
  旧堆字节数 = 旧大小 * sizeof(值);

  for (int32_t i = 0; i < 垃圾回收根数量; ++i) 复制垃圾回收根(垃圾回收根[i]);
  for (值 *s = 禾语栈开始; s < 栈顶; ++s) 复制垃圾回收根(s);
  for (值 *r : 临时根) 复制垃圾回收根(r);
  // The new heap is its own work queue: cells between 扫描 and 空闲指针 are copied but may still point
  // to the old heap. Each step may append objects, and the loop ends when the scan catches up.
  for (值 *扫描 = 新堆; 扫描 < 空闲指针;) {
    // 先取十六格之后那一格指着的地方：旧堆里的对象散着，等内存的工夫与这边的活叠起来。
    if (扫描 + 16 < 空闲指针) __builtin_prefetch(reinterpret_cast<void *>(扫描[16].载荷));
    // String bytes could look like tagged pointers, so the whole string is jumped over by the
    // length in its header.
    if (种类(*扫描) == 种类_串头) {
      扫描 += 堆串槽位数(长度字段(*扫描));
    } else {
      复制垃圾回收根(扫描);
      ++扫描;
    }
  }

  值 *旧堆 = 当前堆, *旧堆结束 = 当前堆结束;
  ptrdiff_t 旧已用 = 禾语_当前分配指针 - 当前堆;
  // Only now, with the scan finished, are the forwarding addresses in the old heap no longer
  // needed. Any heap address not updated above is invalid from here on.
  释放旧堆(旧堆, 旧大小);
  ptrdiff_t 已用 = 空闲指针 - 新堆;
  回收后存活 = static_cast<uint64_t>(已用);
  if (垃圾回收调试标记) {
    std::fprintf(stderr, "垃圾回收完成：%td 个存活槽位，原共 %td 个槽位（每槽十六字节）。", 已用, 旧已用);
    std::fprintf(stderr, "新堆 %p 至 %p，大小 %llu；旧堆 %p 至 %p，大小 %llu。\n", static_cast<void *>(新堆),
                 static_cast<void *>(新堆结束), static_cast<unsigned long long>(新大小), static_cast<void *>(旧堆),
                 static_cast<void *>(旧堆结束), static_cast<unsigned long long>(旧大小));
    std::fflush(stderr);
  }
  当前堆 = 新堆;
  当前堆结束 = 新堆结束;
  禾语_当前分配指针 = 空闲指针;
  新堆 = 新堆结束 = nullptr;
  // Relies on 当前堆, 当前堆结束 and 回收后存活, so it has to come after they are set.
  禾语_当前堆垃圾回收阈值 = 忙时阈值(禾语_当前分配指针, 0);
  // Growth is only noted here and happens at the next collection: 460 live cells in a heap of 1000
  // make the next heap 2000, up to the maximum.
  if (static_cast<double>(已用) / static_cast<double>(新大小) > 0.45) 应扩展堆 = 1;
  if constexpr (压力回收) 校验堆();
}

void 禾语_函数调用前垃圾回收(值 *帧, uint64_t 已设槽位数) {
  禾语_栈指针 = 帧;
  if (禾语_当前分配指针 > 当前堆结束) 堆空间用尽();
  if (帧 >= 禾语栈垃圾回收阈值) 报错并中止("禾语栈已溢出，请增大栈空间后重试");
  // Only the frame's cells that have been set are scanned; what lies above may hold stale
  // addresses from earlier calls.
  回收(帧 + 已设槽位数, 0, {});
  // 回收 left the pointer at the top of the scanned part, so it is moved back to the frame.
  禾语_栈指针 = 帧;
}

// —— 回收规则的检查（压力构建）——

#define 禾语_名字(名) #名,
static const char *const 可回收原生名[] = {可回收原生表(禾语_名字)};
#undef 禾语_名字

// 原生函数（与本文件同一目录里的代码）要堆空间，就得在可回收原生表里；库、外壳与测试不查
// （测试/运行时支持库/原生/ 里的测试也不算）。
static bool 是原生的源文件(const char *文件) {
  // Keeps this file's own path up to the last slash. The prefix test then also accepts
  // subdirectories of it.
  static const std::string_view 本目录 = [] {
    std::string_view 本文件 = __FILE__;
    return 本文件.substr(0, 本文件.rfind('/') + 1);
  }();
  return std::string_view(文件).starts_with(本目录);
}

static void 查可回收(const 调用处 &处) {
  if (!是原生的源文件(处.文件)) return;
  for (const char *名 : 可回收原生名)
    if (std::strcmp(名, 处.函数) == 0) return;
  std::fprintf(stderr, "回收规则：%s（%s:%d）要了堆空间、可能回收，却不在可回收原生表里\n", 处.函数, 处.文件, 处.行);
  std::abort();
}

值 *备下界;
static 调用处 备下处;

void 越过备下空间(uint64_t 槽位数) {
  std::fprintf(stderr, "备下的堆空间不够：%s（%s:%d）备下的格子只剩 %td 格，又要 %llu 格\n", 备下处.函数, 备下处.文件,
               备下处.行, 备下界 - 禾语_当前分配指针, static_cast<unsigned long long>(槽位数));
  std::abort();
}

已备空间::已备空间(uint64_t 槽位数, std::initializer_list<值 *> 临时根, 调用处 处) {
  禾语_请求堆空间(槽位数, 临时根, 处);
  if constexpr (压力回收) {
    界 = 备下界 = 禾语_当前分配指针 + 槽位数;
    备下处 = 处;
  }
}

已备空间::~已备空间() {
  // A collection sets 备下界 to null and a later reservation replaces it; the comparison keeps this
  // object from clearing a limit that is no longer its own.
  if (界 && 界 == 备下界) 备下界 = nullptr;
}

// 上次回收之后新分配的不到 max(空闲回收起点, 上次存活) 就不回收：回收一次的工夫与存活数据成正比，
// 这样摊到每格分配上有界；常驻内存至多是存活数据加上这么多。
static constexpr uint64_t 空闲回收起点 = 2 * 65536;

void 空闲时回收() {
  uint64_t 新分配 = static_cast<uint64_t>(禾语_当前分配指针 - 当前堆) - 回收后存活;
  // If 300000 cells survived last time, 200000 new ones are too few; if 50000 survived, the floor
  // of 131072 decides.
  if (!压力回收 && 新分配 < std::max(空闲回收起点, 回收后存活)) return;
  回收(禾语_栈指针, 0, {});
}

void 禾语_请求堆空间(uint64_t 槽位数, std::initializer_list<值 *> 临时根, 调用处 处) {
  if constexpr (压力回收) 查可回收(处);
  // 分配指针可能已越过阈值（上次检查后的小分配）：先比位置，免得差值按无符号数绕回、误判放得下。
  auto 放得下 = [&](值 *界) {
    return 禾语_当前分配指针 <= 界 && static_cast<uint64_t>(界 - 禾语_当前分配指针) >= 槽位数;
  };
  if (!压力回收 && 放得下(禾语_当前堆垃圾回收阈值)) return;
  值 *栈顶 = 禾语_栈指针;
  // The cells behind 临时根 are rewritten in place, so the caller's values are valid again on return,
  // even when the second collection below moves everything once more.
  回收(栈顶, 0, 临时根);
  // 回收后的阈值按小分配定的：这一块另算进去，免得它一写下就越过阈值、紧接着又回收一次。
  禾语_当前堆垃圾回收阈值 = 忙时阈值(禾语_当前分配指针, 槽位数);
  if (放得下(禾语_当前堆垃圾回收阈值)) return;
  // 存活数据加请求仍超过九成：在上限内扩堆再回收一次。
  uint64_t 已用 = static_cast<uint64_t>(禾语_当前分配指针 - 当前堆);
  // Sizes the heap so that the result stays below nine tenths: 900 live cells and a request for
  // 900 need 2001, whose nine-tenths mark is 1800. The added 1 makes up for truncation.
  uint64_t 需要 = static_cast<uint64_t>(static_cast<double>(已用 + 槽位数) / 0.9) + 1;
  if (static_cast<uint64_t>(当前堆结束 - 当前堆) < 最大堆大小) {
    回收(栈顶, 需要, 临时根);
    禾语_当前堆垃圾回收阈值 = 忙时阈值(禾语_当前分配指针, 槽位数);
  }
  禾语_栈指针 = 栈顶;
  // Past the threshold but inside the heap is still accepted; the next check will simply collect.
  // Only a request beyond the end is fatal.
  if (!放得下(当前堆结束)) 堆空间用尽();
}

// —— 堆串 ——

// 在分配指针处写串头与清零的末格，字节留给调用方。
static 值 建空白堆串(uint64_t 字节数) {
  // L counts the closing NUL: 5 bytes give L = 6 and two cells, 16 bytes give L = 17 and three,
  // header included.
  uint64_t L = 字节数 + 1;
  uint64_t 槽位数 = 堆串槽位数(L);
  值 *p = 分配(槽位数);
  p[0] = {0, (L << 16) | 种类_串头};
  p[槽位数 - 1] = 元;  // 末格清零，NUL 与补齐字节都是零
  // The length is stored both here and in the header: the collector sizes the copy from this
  // value, and the scan steps over the bytes by the header.
  return {reinterpret_cast<uint64_t>(p), (L << 16) | 种类_堆串};
}

值 新建堆串(uint64_t 字节数, std::initializer_list<值 *> 临时根, 调用处 处) {
  if (字节数 > 串长上限) 报错并中止("字节串长度超过运行时上限");
  禾语_请求堆空间(堆串槽位数(字节数 + 1), 临时根, 处);
  return 建空白堆串(字节数);
}

值 在已备空间建堆串(const char *字节, uint64_t 字节数) {
  if (字节数 > 串长上限) 报错并中止("字节串长度超过运行时上限");
  // Never collects, so 字节 may point into the heap, but the caller must have reserved the room
  // beforehand.
  值 s = 建空白堆串(字节数);
  std::memcpy(可写字节(s), 字节, 字节数);
  return s;
}

值 新建堆串(const char *字节, uint64_t 字节数, 调用处 处) {
  // This may collect and passes no roots, so 字节 must not point into the heap; it would be left
  // aimed at the released one.
  值 s = 新建堆串(字节数, {}, 处);
  std::memcpy(可写字节(s), 字节, 字节数);
  return s;
}

// —— 续延异常表 ——

值 禾语_获取下个续延异常编号() {
  uint64_t n = 上个续延异常编号 + 1;
  // Numbers index the table directly, so 16 entries serve numbers up to 15, and number 16 doubles
  // the table.
  if (n >= 续延异常表大小) {
    uint64_t 新大小 = 续延异常表大小 == 0 ? 16 : 2 * 续延异常表大小;
    void *表 = std::realloc(续延异常表, 新大小 * sizeof(值));
    if (!表) 报错并中止("无法扩展续延异常表：内存不足");
    续延异常表 = static_cast<值 *>(表);
    续延异常表大小 = 新大小;
  }
  上个续延异常编号 = n;
  return 整数值(static_cast<int64_t>(n));
}

// 尝试与捕获结束时放回自己的号：其后取的号属于它之内的尝试与捕获，都已结束，下一个号又从它起。
// 号因此与嵌套的深度一样多，不随会话变长。
值 禾语_放回续延异常编号(值 编号) {
  uint64_t n = 编号.载荷;
  // With 3 and 4 handed out, giving back 3 also drops 4, and 3 is the next number again. A number
  // above the current one changes nothing.
  if (n >= 1 && n <= 上个续延异常编号) 上个续延异常编号 = n - 1;
  return 元;
}

值 禾语_设置续延异常处理器(值 编号, 值 v) {
  续延异常表[编号.载荷] = v;
  return 元;
}

值 禾语_获取续延异常处理器(值 编号) { return 续延异常表[编号.载荷]; }

值 禾语_获取当前异常处理器() { return 当前异常处理器; }

值 禾语_设置当前异常处理器(值 闭包) {
  当前异常处理器 = 闭包;
  return 元;
}

// —— 校验（压力构建）——

void 校验值(const 值 &c, const char *位置) {
  uint64_t k = 种类(c);
  // A forwarding address or a string header in an ordinary cell means the collector missed that
  // cell or lost its place while scanning.
  if (k == 种类_转移地址 || k == 种类_串头 || k == 种类_毒 || k == 14 || k == 15) {
    std::fprintf(stderr, "堆校验失败：%s 有不应出现的种类 %llu\n", 位置, static_cast<unsigned long long>(k));
    std::abort();
  }
  if (!可指向堆(k) || c.载荷 == 0) return;
  值 *p = 取指针(c);
  uint64_t 大小 = 对象槽位数(c);
  bool 在堆内 = p >= 当前堆 && p + 大小 <= 禾语_当前分配指针 && 大小 > 0;
  // The object must lie wholly within the allocated part, and a string's header must agree with
  // the length in the value.
  if (!在堆内 || (k == 种类_堆串 && (种类(p[0]) != 种类_串头 || 长度字段(p[0]) != 长度字段(c)))) {
    std::fprintf(stderr, "堆校验失败：%s 的单元（种类 %llu）指向 %p，不是新堆里的合法对象\n", 位置,
                 static_cast<unsigned long long>(k), static_cast<void *>(p));
    std::abort();
  }
}

void 校验堆() {
  for (int32_t i = 0; i < 垃圾回收根数量; ++i) 校验值(*垃圾回收根[i], "回收根");
  for (值 *s = 禾语栈开始; s < 禾语_栈指针; ++s) 校验值(*s, "禾语栈");
  // Walks objects the same way as the collector's scan, so a wrong string length shows up here as
  // an invalid cell.
  for (值 *s = 当前堆; s < 禾语_当前分配指针;) {
    if (种类(*s) == 种类_串头) {
      s += 堆串槽位数(长度字段(*s));
    } else {
      校验值(*s, "新堆");
      ++s;
    }
  }
}
