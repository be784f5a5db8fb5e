// 基准的公共部分：启动运行时并初始化全部模块，从 C++ 调用禾语定义，成对报告比值；
// 临时目录（全在一个根目录下，进程怎么结束都删掉）、名字各异的目录内容、readdir 加逐项 stat 的下限。
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "运行时支持库/禾语函数.hpp"

// 把 函数 逐个应用于 实参并跑完蹦床。返回值在下一次分配或调用之前有效；要留就放进 基准保留格。
// 函数按引用传（多是定义格），嵌套的 基准应用 回收后读到的仍是新值。
值 基准应用(const 值 &函数, std::initializer_list<值> 实参);
// 登记为回收根的格子。
值 &基准保留格(int i);
// 全部保留格放回 元（别的基准留下的数据不再活着）。
void 清空保留格();

// 登记一对基准：比值 = 被测 / 基线（按每次迭代的实际时间），在全部基准之后打印。
struct 比值项 {
  std::string 被测, 基线, 说明;
};
void 登记比值(比值项 项);

// 临时根目录下新建一个空目录（用途作名字的一部分）。根目录在进程结束时连同内容删掉，崩溃时也删。
std::string 新临时目录(const std::string &用途);

// 第 i 个条目的名字：中文名由常用词随机拼成（首字、拼音、长短都各不相同），其余是各式 ASCII 名；都不重复。
std::string 中文条目名(int i);
std::string 阿斯基条目名(int i);
// 条目总数 个条目的目录：前 中文数 个中文名，其余 ASCII 名；可执行时每个是一行的脚本。同样的参数只建一次。
std::string 条目目录(int 条目总数, int 中文数, bool 可执行);
// 每 4,200 个条目里 2,200 个中文名。
int 中文数(int 条目总数);
// 在 目录 里写一个一行的可执行脚本。
void 写脚本(const std::string &路径);

// 下限：每个目录 readdir 读一遍，逐项 fstatat 一次。给出非目录的条目数。
size_t 列目录逐项取状态(const std::vector<std::string> &目录们);
std::vector<std::string> 拆PATH(const std::string &PATH);

// 量一段代码的秒数。
template <class 做类>
double 计时(做类 &&做) {
  auto 起 = std::chrono::steady_clock::now();
  做();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - 起).count();
}
// 被测与基线的中位数（毫秒）与比值记进计数器。
void 报告(benchmark::State &状态, const std::vector<double> &被测, const std::vector<double> &基线,
          const std::string &前缀 = "");
// 跑 做(状态)；伪终端上等不到期望的输出等错误只让这一项报错跳过，后面的基准照跑。
template <class 做类>
void 稳跑(benchmark::State &状态, 做类 &&做) {
  try {
    做(状态);
  } catch (const std::exception &错) {
    状态.SkipWithError(错.what());
  }
}

// 第 i 个纯中文的词组名（两个常用词），i < 9,900 时各不相同。
std::string 词组名(int i);
// 终端上的显示宽度：ASCII 一列，其余（这里只有汉字）两列。
int 显示宽度(const std::string &文字);
