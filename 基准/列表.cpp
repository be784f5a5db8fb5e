// 反转、附加、态射在 10⁴、10⁵、10⁶ 个元素上的每元素耗时；同一次运行里的 长度 是基线（只走一遍列）。
#include <benchmark/benchmark.h>

#include "基准/基准辅助.hpp"
#include "标准库/数据结构/多态列.hpp"
#include "标准库/数据结构/整数操作.hpp"

namespace {
namespace 多态列 = 标准库::数据结构::多态列;
namespace 整数操作 = 标准库::数据结构::整数操作;

// 基准保留格 0 放 n 个整数的列，1 放 加一。
void 备好列(int64_t n) {
  // 加 applied to 0 alone is a function that gives its argument back unchanged. main registers the
  // slots as collector roots, so the list survives collections between iterations.
  基准保留格(0) = 基准应用(多态列::打表, {整数值(n), 基准应用(整数操作::加, {整数值(0)})});
  基准保留格(1) = 基准应用(整数操作::加, {整数值(1)});
}

// The counter is the time of one iteration divided by n: 10,000 elements in 50 µs show as 5 ns.
template <class 操作>
void 按元素计(benchmark::State &状态, 操作 做一次) {
  int64_t n = 状态.range(0);
  备好列(n);
  for (auto _ : 状态) benchmark::DoNotOptimize(做一次());
  // 每个元素的耗时（秒，按量级显示为 ns）。
  状态.counters["每元素"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void 长度(benchmark::State &状态) {
  按元素计(状态, [] { return 基准应用(多态列::长度, {基准保留格(0)}); });
}
void 反转(benchmark::State &状态) {
  按元素计(状态, [] { return 基准应用(多态列::反转, {基准保留格(0)}); });
}
void 附加(benchmark::State &状态) {
  // The same list is passed twice, yet the cost is divided by n, not by 2n.
  按元素计(状态, [] { return 基准应用(多态列::附加, {基准保留格(0), 基准保留格(0)}); });
}
void 态射(benchmark::State &状态) {
  按元素计(状态, [] { return 基准应用(多态列::态射, {基准保留格(0), 基准保留格(1)}); });
}
}  // namespace

BENCHMARK(长度)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(反转)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(附加)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(态射)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
