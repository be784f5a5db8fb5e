// 长会话的内存，从外面经伪终端量：一键一键打命令、回车，每 100 条读一次 /proc 里的常驻内存；
// dash、bash、zsh、fish 同时各在自己的伪终端上打同样的命令（各一个线程，内存不受交替与否影响；没装的跳过）。
// hysh 的标准错误接到管道上，开着回收跟踪：回收次数、每次回收后存活的数据、停顿（跟踪行两半到达的间隔）。
// 另从跟踪量每键、每个提示周期分配的堆字节：两次回收之间分配的（下一次回收开始时的堆偏移减上一次的存活槽位），
// 除以其间打的键或走完的周期。
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "基准/伪终端.hpp"
#include "基准辅助.hpp"

namespace {
const std::string 系统PATH = "/usr/bin:/bin";
std::string hysh提示(const std::string &目录) { return "\x1b[36m" + 目录 + "\x1b[0m ❯ "; }

// 一种外壳：怎么启动，打完一键（行是到此为止打的）与回车之后输出以什么结尾；首提示尾 空时同 提示尾。
struct 外壳规格 {
  std::string 名;
  std::vector<std::string> 命令;
  std::function<std::string(const std::string &行, const std::string &键)> 键尾;
  std::function<std::string(const std::string &目录)> 提示尾;
  std::string 首提示尾;
};
const 外壳规格 &hysh规格() {
  static 外壳规格 规格{"hysh", {HYSH_PATH}, [](auto &行, auto &) { return "❯ " + 行; }, hysh提示};
  return 规格;
}
// 基线：装着的那些。
std::vector<外壳规格> 基线外壳们(std::vector<std::string> &没装的) {
  // For these shells the output after a key is expected to end in the typed character itself.
  auto 末键 = [](auto &, auto &键) { return 键; };
  // The later prompts of dash are awaited with the line break before them, but its first one has
  // none, hence the separate "$ ". For fish, "true" is 4 wide and the prompt 2, so the expected
  // ending is ESC[6C.
  std::vector<外壳规格> 全部{
      {"dash", {"/usr/bin/dash", "-i"}, 末键, [](auto &) { return std::string("\r\n$ "); }, "$ "},
      {"bash", {"/usr/bin/bash", "--norc", "--noprofile", "-i"}, 末键, [](auto &) { return std::string("$ "); }},
      {"zsh", {"/usr/bin/zsh", "-f", "-i"}, 末键, [](auto &) { return std::string("$ \x1b[K"); }},
      // fish 每键分几次写，最后把光标放回行上第（提示宽 + 行宽 + 1）列。
      {"fish",
       {"/usr/bin/fish", "--no-config", "-i", "-C", "function fish_prompt; echo -n '> '; end"},
       [](auto &行, auto &) { return "\r\x1b[" + std::to_string(2 + 显示宽度(行)) + "C"; },
       [](auto &) { return std::string("> \x1b[K\r\x1b[C\x1b[C"); }}};
  std::vector<外壳规格> 有的;
  // The first word of each command is a full path, so access can test it directly; the conditional
  // then files the shell under one list or the other.
  for (auto &规格 : 全部) (access(规格.命令[0].c_str(), X_OK) == 0 ? 有的.push_back(规格) : 没装的.push_back(规格.名));
  return 有的;
}

std::map<std::string, std::string> 环境(const std::string &HOME) {
  return {{"PATH", 系统PATH}, {"HOME", HOME}, {"LANG", "C.UTF-8"}, {"TERM", "xterm"}, {"PS1", "$ "}};
}

// 一个会话的结果。
struct 会话结果 {
  std::vector<double> 常驻MB;  // 每 采样间隔 行一个
  double 高水位MB = 0, 最慢键秒 = 0;
  std::vector<回收记录> 回收们;
};

// 在 目录 里一键一键打 行数 遍 行 并回车；每 采样间隔 行读一次常驻内存；每行之前调用 行前。
会话结果 跑会话(const 外壳规格 &规格, const std::string &目录, const std::string &行, int 行数, int 采样间隔,
               const std::function<void(int)> &行前, std::map<std::string, std::string> 环) {
  bool 是hysh = 规格.名 == "hysh";
  if (是hysh) 环["HY_GC_DEBUG_FLAG"] = "1";
  // Only hysh gets the trace pipe; the others keep standard error on the terminal and end with an
  // empty 回收们.
  伪终端外壳 外壳(规格.命令, 环, 目录, 是hysh);
  std::string 提示尾 = 规格.提示尾(目录);
  外壳.等到结尾(规格.首提示尾.empty() ? 提示尾 : 规格.首提示尾);
  外壳.等到安静(100);
  std::vector<std::string> 键们;
  for (size_t i = 0; i < 行.size();) {
    size_t n = 1;
    while (i + n < 行.size() && (static_cast<unsigned char>(行[i + n]) & 0xC0) == 0x80) ++n;
    键们.push_back(行.substr(i, n));
    i += n;
  }
  会话结果 所得;
  for (int 第 = 0; 第 < 行数; ++第) {
    if (行前) 行前(第);
    std::string 已打;
    // 最慢键秒 covers the typed characters; the return after them is waited for but not compared.
    for (auto &键 : 键们) 所得.最慢键秒 = std::max(所得.最慢键秒, 外壳.计时(键, 规格.键尾(已打 += 键, 键)));
    外壳.计时("\r", 提示尾);
    if ((第 + 1) % 采样间隔 == 0) 所得.常驻MB.push_back(外壳.内存千字节() / 1024.0);
  }
  // Read while the shell is still alive: when 外壳 goes out of scope, the process and its /proc
  // entry go too.
  所得.高水位MB = 外壳.内存千字节("VmHWM") / 1024.0;
  所得.回收们 = 外壳.回收们();
  return 所得;
}

// hysh 与各基线外壳同时跑，各一个线程；行前 只在 hysh 的线程里调用。
std::vector<std::pair<std::string, 会话结果>> 同时跑(const std::string &目录, const std::string &行, int 行数, int 采样间隔,
                                               const std::function<void(int)> &行前, std::vector<std::string> &没装的) {
  // hysh must stay first: the thread at index 0 gets 行前, and 报内存 takes the collections from
  // 结果们[0].
  std::vector<外壳规格> 规格们{hysh规格()};
  for (auto &规格 : 基线外壳们(没装的)) 规格们.push_back(规格);
  // Sized up front, so each thread writes to its own element and needs no lock.
  std::vector<std::pair<std::string, 会话结果>> 结果们(规格们.size());
  std::vector<std::exception_ptr> 错们(规格们.size());
  std::vector<std::thread> 线程们;
  for (size_t i = 0; i < 规格们.size(); ++i)
    线程们.emplace_back([&, i] {
      try {
        结果们[i] = {规格们[i].名, 跑会话(规格们[i], 目录, 行, 行数, 采样间隔, i == 0 ? 行前 : nullptr,
                                        环境(新临时目录("家-" + 规格们[i].名)))};
      } catch (...) {
        // An exception leaving a thread would end the program, so it is kept here and rethrown
        // after all the threads are joined.
        错们[i] = std::current_exception();
      }
    });
  for (auto &t : 线程们) t.join();
  for (size_t i = 0; i < 错们.size(); ++i)
    if (错们[i]) {
      try {
        std::rethrow_exception(错们[i]);
      } catch (const std::exception &错) {
        throw std::runtime_error(规格们[i].名 + "：" + 错.what());
      }
    }
  return 结果们;
}

void 报内存(benchmark::State &状态, const std::vector<std::pair<std::string, 会话结果>> &结果们,
           const std::vector<std::string> &没装的, int 采样间隔, const char *标题) {
  for (auto &[名, 所得] : 结果们) {
    状态.counters[名 + "末MB"] = 所得.常驻MB.empty() ? 0 : 所得.常驻MB.back();
    状态.counters[名 + "最高MB"] = 最大值(所得.常驻MB);
    状态.counters[名 + "高水位MB"] = 所得.高水位MB;
    // 采样序列（每十个样本印一个）写到标准错误，留作曲线。
    std::fprintf(stderr, "%s %s 常驻MB（每 %d 行）：", 标题, 名.c_str(), 采样间隔 * 10);
    for (size_t i = 9; i < 所得.常驻MB.size(); i += 10) std::fprintf(stderr, " %.1f", 所得.常驻MB[i]);
    std::fprintf(stderr, "\n");
  }
  for (auto &名 : 没装的) std::fprintf(stderr, "%s：没装 %s，跳过它\n", 标题, 名.c_str());
  auto &hysh = 结果们[0].second;
  std::vector<double> 停顿, 存活;
  // A slot counts as 16 bytes, so 65,536 live slots are 1 MB.
  for (auto &回收 : hysh.回收们) 停顿.push_back(回收.停顿秒() * 1e3), 存活.push_back(回收.存活槽位 * 16.0 / (1 << 20));
  状态.counters["回收次数"] = static_cast<double>(hysh.回收们.size());
  状态.counters["最长停顿ms"] = 最大值(停顿);
  状态.counters["停顿中位ms"] = 中位数(停顿);
  状态.counters["最大存活MB"] = 最大值(存活);
  状态.counters["最慢键ms"] = hysh.最慢键秒 * 1e3;
}

// 4,200 个名字各异的条目的目录里一键一键打「true」回车，N 条命令；每 100 条采样一次。一万条与 N 条两种长度
// 出自同一个会话（一万条时的样本、一万条以内的最高值）：fish 每条命令二十来毫秒，六万条就要二十多分钟，不再另跑一遍。
void 长会话常驻内存(benchmark::State &状态) {
  int 命令数 = static_cast<int>(状态.range(0));
  std::string 目录 = 条目目录(4200, 2200, false);
  for (auto _ : 状态) {
    std::vector<std::string> 没装的;
    auto 所得们 = 同时跑(目录, "true", 命令数, 100, nullptr, 没装的);
    报内存(状态, 所得们, 没装的, 100, ("长会话/" + std::to_string(命令数)).c_str());
    for (auto &[名, 所得] : 所得们) {
      auto &样本 = 所得.常驻MB;
      if (样本.size() < 100) continue;
      状态.counters[名 + "一万条MB"] = 样本[99];
      状态.counters[名 + "一万条内最高MB"] = *std::max_element(样本.begin(), 样本.begin() + 100);
    }
  }
}

// 会变的大目录：每行之前在目录里建一个文件，再一键一键打「true 文d」回车（参数位置的候选要列当前目录）。
// 每 10 行采样一次；结束时删掉建的文件。
void 变动目录内存(benchmark::State &状态) {
  int 总数 = static_cast<int>(状态.range(0)), 行数 = static_cast<int>(状态.range(1));
  std::string 目录 = 条目目录(总数, 中文数(总数), false);
  for (auto _ : 状态) {
    std::vector<std::string> 没装的, 建的;
    auto 行前 = [&](int 第) {
      // The thread running hysh is the one that appends here, and the list is read after the join,
      // so it needs no lock. The path is recorded before the file is made, so a write that fails
      // halfway is cleaned up too.
      建的.push_back(目录 + "/文新建" + std::to_string(第));
      写脚本(建的.back());
    };
    std::vector<std::pair<std::string, 会话结果>> 结果们;
    try {
      结果们 = 同时跑(目录, "true 文d", 行数, 10, 行前, 没装的);
    } catch (...) {
      // 条目目录 caches this directory for reuse, so the new files have to go on failure as well.
      for (auto &路径 : 建的) unlink(路径.c_str());
      throw;
    }
    for (auto &路径 : 建的) unlink(路径.c_str());
    报内存(状态, 结果们, 没装的, 10, ("变动目录/" + std::to_string(总数)).c_str());
  }
}

// 两次回收之间分配的堆字节 ÷ 其间做完的次数。每次 做一次 之后记下已见的回收数；
// 第一次与最后一次已见回收之间的次数有首尾各一次的误差（回收可能落在那一次的中间）。
struct 分配量 {
  double 每次字节 = 0;
  long long 次数 = 0, 回收区间 = 0;
};
分配量 两次回收之间(伪终端外壳 &外壳, const std::function<void()> &做一次, int 至少区间, int 最多次数) {
  // Collections seen before this point are left out of the sum.
  size_t 起始回收 = 外壳.回收次数();
  std::vector<size_t> 已见;  // 第 i 次做完时已见的回收数
  for (int i = 0; i < 最多次数; ++i) {
    做一次();
    已见.push_back(外壳.回收次数());
    // With 至少区间 at 3 this takes 4 new collections, which bound 3 intervals, and at least 201 runs;
    // otherwise 最多次数 ends the loop.
    if (已见.back() >= 起始回收 + 1 + 至少区间 && i >= 200) break;
  }
  auto 回收们 = 外壳.回收们();
  if (回收们.size() < 起始回收 + 2) throw std::runtime_error("会话里没有两次回收，量不出两次之间的分配");
  size_t 甲 = 起始回收, 乙 = 回收们.size() - 1;  // 从回收 甲 完成到回收 乙 开始
  long long 槽位 = 0;
  // If one collection leaves 100,000 slots alive and the next starts at offset 160,000, then
  // 60,000 slots were allocated between them, which is 960,000 bytes.
  for (size_t k = 甲; k < 乙; ++k) 槽位 += 回收们[k + 1].开始偏移 - 回收们[k].存活槽位;
  // Gives the index of the first run after which that many collections had been seen, or 已见.size()
  // if there is none, as a trace line can arrive after the last look. Going from run 5 to run 45
  // counts 40 runs.
  auto 第一次见到 = [&](size_t 回收数) {
    return std::find_if(已见.begin(), 已见.end(), [&](size_t n) { return n >= 回收数; }) - 已见.begin();
  };
  long long 次数 = 第一次见到(乙 + 1) - 第一次见到(甲 + 1);
  if (次数 <= 0) throw std::runtime_error("两次回收之间没有做完一次");
  return {槽位 * 16.0 / static_cast<double>(次数), 次数, static_cast<long long>(乙 - 甲)};
}

// 每键：「cat 文」之后交替打一个字与退格，N 个条目的目录；每个提示周期：一键一键打「true」回车。
// 初始堆 16 MiB，好让回收在几百键之内就来（每键分配多少与堆多大无关）。基线：同一会话里最后一次回收后存活的数据。
void 堆字节(benchmark::State &状态) {
  int 总数 = static_cast<int>(状态.range(0));
  bool 整个周期 = 状态.range(1) != 0;
  std::string 目录 = 条目目录(总数, 中文数(总数), false);
  auto 环 = 环境(新临时目录("家"));
  环["HY_GC_DEBUG_FLAG"] = "1";
  环["HY_GC_INITIAL_HEAP_SIZE_MB"] = "16";
  for (auto _ : 状态) {
    伪终端外壳 外壳({HYSH_PATH}, 环, 目录, true);
    std::string 提示 = hysh提示(目录);
    外壳.等到结尾(提示);
    分配量 量;
    if (整个周期) {
      量 = 两次回收之间(
          外壳,
          [&] {
            std::string 行;
            for (char c : std::string("true")) 外壳.计时(std::string(1, c), "❯ " + (行 += c));
            外壳.计时("\r", 提示);
          },
          3, 20000);
    } else {
      外壳.计时("cat ", "❯ cat ");
      外壳.计时("文", "❯ cat 文");
      const std::string 轮换字 = "dja1234567890ngie";
      // 第 counts keys, not pairs: 0 types "d", 1 deletes it, 2 types "j", 3 deletes it. The
      // average thus mixes typing and deleting, and the line is back at "cat 文" before each even
      // key.
      size_t 第 = 0;
      // Above 20,000 entries the limit drops from 20,000 keys to 3,000.
      量 = 两次回收之间(
          外壳,
          [&] {
            if (第 % 2 == 0) {
              外壳.计时(std::string(1, 轮换字[第 / 2 % 轮换字.size()]), "❯ cat 文" + std::string(1, 轮换字[第 / 2 % 轮换字.size()]));
            } else {
              外壳.计时("\x7f", "❯ cat 文");
            }
            ++第;
          },
          3, 总数 > 20000 ? 3000 : 20000);
    }
    auto 回收们 = 外壳.回收们();
    状态.counters[整个周期 ? "每周期KB" : "每键KB"] = 量.每次字节 / 1024;
    状态.counters["计入次数"] = static_cast<double>(量.次数);
    状态.counters["回收区间"] = static_cast<double>(量.回收区间);
    // There is a last element here, because 两次回收之间 throws when it finds fewer than two
    // collections.
    状态.counters["存活KB"] = 回收们.back().存活槽位 * 16.0 / 1024;
  }
}

void 登记() {
  auto 注册 = [](const char *名, void (*做)(benchmark::State &)) {
    return benchmark::RegisterBenchmark(名, [做](benchmark::State &状态) { 稳跑(状态, 做); });
  };
  // One iteration is a whole run of sessions; the results are in the counters, not in the
  // library's own time.
  注册("长会话常驻内存", 长会话常驻内存)->Arg(60000)->Iterations(1)->Unit(benchmark::kSecond);
  注册("变动目录内存", 变动目录内存)
      ->ArgNames({"条目", "行"})->Args({4200, 200})->Args({50000, 200})->Iterations(1)->Unit(benchmark::kSecond);
  注册("堆字节", 堆字节)
      ->ArgNames({"条目", "整个周期"})->Args({4200, 0})->Args({50000, 0})->Args({4200, 1})->Iterations(1)
      ->Unit(benchmark::kSecond);
}
const bool 已登记 = (登记(), true);
}  // namespace
