// 调用协议对直接间接调用；复制回收对 memcpy 进新映射的吞吐；会话大小的堆的停顿（没有垃圾时，堆里满是垃圾时）。
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "基准/基准辅助.hpp"
#include "运行时支持库/原生/运行时栈.hpp"

namespace {
constexpr int64_t 次数 = 1000000;

禾语表达式函数(加一体, 整数值(取整数(参数) + 1))

// 循环 次数 次：每次经协议调用 加一 并取回结果。
禾语函数(调用循环体, 1)
  临时(0) = 整数值(0);
循环:
  if (取整数(临时(0)) == 次数) 返回(临时(0));
  调用(捕获(1), 临时(0));
  临时(0) = 结果;
  goto 循环;
禾语函数结束

void 协议调用(benchmark::State &状态) {
  // The closure sits in a retained cell, so it stays rooted while the loop runs. 加一 is stored
  // inside it and read back as 捕获(1).
  基准保留格(0) = 闭包<调用循环体>(闭包<加一体>());
  for (auto _ : 状态) benchmark::DoNotOptimize(基准应用(基准保留格(0), {元}));
  状态.SetItemsProcessed(状态.iterations() * 次数);
}

int64_t 直接加一(int64_t n) { return n + 1; }
// volatile forces the pointer to be reloaded for every call, so the compiler can neither inline
// 直接加一 nor fold the loop away.
int64_t (*volatile 间接目标)(int64_t) = 直接加一;

void 直接间接调用(benchmark::State &状态) {
  for (auto _ : 状态) {
    int64_t n = 0;
    while (n != 次数) n = 间接目标(n);
    benchmark::DoNotOptimize(n);
  }
  状态.SetItemsProcessed(状态.iterations() * 次数);
}

BENCHMARK(协议调用);
BENCHMARK(直接间接调用);

// 一百万个缀单元的活列（每个两格，头是整数），反复回收；量完放掉，不留给后面的基准。
值 活列;
// 列 must be a registered root. Space for all cells, two slots each, is requested first (100,000
// cells need 200,000 slots); the heads then run from 单元数 - 1 down to 0.
void 建活列(值 &列, int 单元数) {
  列 = 无字段构造值(1);
  禾语_请求堆空间(2 * static_cast<uint64_t>(单元数));
  for (int i = 0; i < 单元数; ++i) 列 = 构造(2, 整数值(i), 列);
}

// Writes a minimal frame near the stack base and calls the collector directly, without waiting for
// the heap to fill. Call it only from C++, with no 禾语 frame in use.
void 回收一次() {
  值 *G = 禾语栈开始 + 8;
  写新帧(G, 禾语栈开始, nullptr, 1);
  禾语_函数调用前垃圾回收(G, 帧头槽数);
}

// 别的基准留下的数据不再活着：保留格放回 元，再回收一次。
void 只留本基准的数据() {
  // References must be dropped before the collection, or the old data would be copied as live.
  清空保留格();
  活列 = 元;
  回收一次();
}

// Registers the address of 活列, so the collector updates the variable in place when the list moves.
const bool 已登记根 = (禾语_登记垃圾回收根(静态对象指针值(&活列)), true);

void 复制回收百万活单元(benchmark::State &状态) {
  只留本基准的数据();
  建活列(活列, 1000000);
  for (auto _ : 状态) 回收一次();
  // Two slots of 16 bytes for each of 1,000,000 cells make 32 MB copied per iteration.
  状态.SetBytesProcessed(状态.iterations() * 2 * 1000000 * 16);
  活列 = 元;
  回收一次();
}

// 基线：同样字节数 memcpy 进一块新映射的内存（与回收一样，目标页头一次写时才分配），再还掉。
void 同量内存复制到新映射(benchmark::State &状态) {
  const size_t 字节 = 2 * 1000000 * 16;
  // Filling with 1 touches every source page, so page faults in the loop come from the target.
  std::vector<char> 源(字节, 1);
  for (auto _ : 状态) {
    void *目标 = mmap(nullptr, 字节, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (目标 == MAP_FAILED) {
      状态.SkipWithError("mmap 失败");
      return;
    }
    std::memcpy(目标, 源.data(), 字节);
    benchmark::DoNotOptimize(目标);
    munmap(目标, 字节);
  }
  状态.SetBytesProcessed(状态.iterations() * 字节);
}

// 交互会话那样的堆：只有十万个缀单元（3.2 MB）活着（别的基准的数据先放掉），回收前先写满垃圾到九成
// （或者没有垃圾），只量回收本身。满堆垃圾时停顿里多了归还旧堆那几百兆页的代价。
void 回收会话大小的堆(benchmark::State &状态) {
  只留本基准的数据();
  建活列(活列, 100000);
  constexpr uint64_t 块 = 4096;
  for (auto _ : 状态) {
    状态.PauseTiming();
    // Argument 1 fills the heap in 4,096-slot blocks and stops before a block would reach the
    // threshold, so the filling itself triggers no collection. Argument 0 skips it.
    if (状态.range(0))
      while (禾语_当前分配指针 + 块 < 禾语_当前堆垃圾回收阈值) std::memset(static_cast<void *>(分配(块)), 0, 块 * sizeof(值));
    状态.ResumeTiming();
    回收一次();
  }
  状态.counters["堆MB"] = static_cast<double>(当前堆结束 - 当前堆) * sizeof(值) / (1 << 20);
  活列 = 元;
  回收一次();
}

BENCHMARK(复制回收百万活单元)->Unit(benchmark::kMillisecond);
BENCHMARK(同量内存复制到新映射)->Unit(benchmark::kMillisecond);
BENCHMARK(回收会话大小的堆)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

[[maybe_unused]] const bool 已登记 = [] {
  登记比值({"协议调用", "直接间接调用", "调用并返回一次的代价（目标 ≤ 10×）"});
  登记比值({"复制回收百万活单元", "同量内存复制到新映射", "复制回收对 memcpy 进新映射"});
  // Iterations(20) adds "/iterations:20" to the registered name, so the lookup must include it.
  登记比值({"回收会话大小的堆/1/iterations:20", "回收会话大小的堆/0/iterations:20", "满堆垃圾时的停顿 对 没有垃圾时"});
  return true;
}();
}  // namespace
