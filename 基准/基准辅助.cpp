#include "基准/基准辅助.hpp"

#include "禾语终端/入口.hpp"

#include <cstdio>
#include <map>
#include <vector>

#include "禾语终端/入口.hpp"

namespace {
constexpr int 保留格数 = 16;
值 保留格们[保留格数];

std::vector<比值项> &比值表() {
  static std::vector<比值项> 表;
  return 表;
}

// 控制台报告之外记下每个基准的时间，最后打印比值。
class 比值报告 : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> 时间;
  void ReportRuns(const std::vector<Run> &运行们) override {
    ConsoleReporter::ReportRuns(运行们);
    for (auto &r : 运行们) 时间[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};
}  // namespace

值 &基准保留格(int i) { return 保留格们[i]; }

值 基准应用(const 值 &函数, std::initializer_list<值> 实参) {
  值 *T = 禾语栈开始;
  准备宿主帧(T);
  int k = 宿主备实参(T, 函数, 实参);
  for (int i = 0; i < k; ++i) T[7] = 宿主应用一次(T, T[7], T[8 + i]);
  return T[7];
}

void 登记比值(比值项 项) { 比值表().push_back(std::move(项)); }

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  启动运行时(argc, argv);
  禾语终端::入口::运行顶层表达式 = false;  // 只要各模块的定义，不运行外壳本身
  运行程序入口();
  for (auto &格 : 保留格们) 禾语_登记垃圾回收根(静态对象指针值(&格));
  比值报告 报告;
  benchmark::RunSpecifiedBenchmarks(&报告);
  if (!比值表().empty()) std::printf("\n比值（被测 / 基线）\n");
  for (auto &项 : 比值表()) {
    auto 甲 = 报告.时间.find(项.被测), 乙 = 报告.时间.find(项.基线);
    if (甲 == 报告.时间.end() || 乙 == 报告.时间.end()) continue;
    std::printf("  %-40s %8.2f×   %s\n", 项.被测.c_str(), 甲->second / 乙->second, 项.说明.c_str());
  }
  benchmark::Shutdown();
  return 0;
}
