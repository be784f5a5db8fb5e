#include "基准/基准辅助.hpp"

#include <benchmark/benchmark.h>

namespace {
// 调用帧在栈底：7 起放函数与实参；被调帧从 帧底 + 32 开始。
constexpr int 帧槽数 = 32;
constexpr int 保留格数 = 16;
值 保留格们[保留格数];

跳转 基准续延(值 *帧) { return {nullptr, 帧}; }
}  // namespace

值 &基准保留格(int i) { return 保留格们[i]; }

值 基准应用(值 函数, std::initializer_list<值> 实参) {
  值 *T = 禾语栈开始;
  for (int i = 0; i < 帧槽数; ++i) T[i] = 元;
  T[0] = 栈指针值(T);
  T[1] = 函数指针值(基准续延);
  T[4] = 整数值(1);
  T[7] = 函数;
  int k = 0;
  for (值 a : 实参) T[8 + k++] = a;
  禾语_栈指针 = T + 帧槽数;
  值 *G = T + 帧槽数;
  for (int i = 0; i < k; ++i) {
    G[0] = 栈指针值(T);
    G[1] = 函数指针值(基准续延);
    G[2] = 整数值(1);
    G[3] = 元;
    G[4] = 整数值(1);
    G[5] = T[7];
    G[6] = T[8 + i];
    运行蹦床(进入帧(G));
    T[7] = T[3];
  }
  禾语_栈指针 = T + 帧槽数;
  return T[7];
}

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  启动运行时(argc, argv);
  运行程序入口();
  for (auto &格 : 保留格们) 禾语_登记垃圾回收根(静态对象指针值(&格));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
