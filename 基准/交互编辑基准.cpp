// 交互外壳，从外面经伪终端量（像用户那样）：一次按键到重绘完、空行回车、按拼音打的命令、粘贴、
// 许多条命令之后的常驻内存。每项的基线在同一轮里交替着量（readdir 加逐项 stat，或 dash），报中位数之比。
// 另在进程内量每次按键、每个提示分配的堆字节。
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "基准/伪终端.hpp"
#include "基准辅助.hpp"
#include "禾语终端/交互编辑.hpp"
#include "禾语终端/程序解析.hpp"
#include "运行时支持库/原生/运行时栈.hpp"

namespace {
const char *字头[] = {"文档", "笔记", "照片", "文件", "报告", "音乐", "视频", "数据"};

// 条目总数 个条目的临时目录，每 4,200 个里 2,200 个中文名，其余 ASCII 名；可执行时是一行的脚本。
// 进程结束时留给系统清理。
std::string 建目录(const char *用途, int 条目总数, int 中文数, bool 可执行) {
  std::string 模板 = std::string("/tmp/禾语基准-") + 用途 + "-XXXXXX";
  if (!mkdtemp(模板.data())) std::abort();
  for (int i = 0; i < 条目总数; ++i) {
    std::string 名 = i < 中文数 ? std::string(字头[i % 8]) + std::to_string(i) : "file" + std::to_string(i);
    std::string 路径 = 模板 + "/" + 名;
    FILE *f = std::fopen(路径.c_str(), "w");
    if (!f) std::abort();
    if (可执行) std::fputs("#!/bin/sh\n", f);
    std::fclose(f);
    if (可执行) chmod(路径.c_str(), 0755);
  }
  return 模板;
}
int 中文数(int 条目总数) { return static_cast<int>(static_cast<long long>(条目总数) * 2200 / 4200); }

std::map<std::string, std::string> 环境(const std::string &PATH) {
  return {{"PATH", PATH}, {"HOME", "/tmp"}, {"LANG", "C.UTF-8"}, {"TERM", "xterm"}, {"PS1", "$ "}};
}
std::string hysh提示(const std::string &目录, int 状态 = 0) {
  std::string 状态文字 = 状态 ? "\x1b[31m" + std::to_string(状态) + " " : "";
  return 状态文字 + "\x1b[36m" + 目录 + "\x1b[0m ❯ ";
}
const std::string 新提示行 = "\r\n\r\x1b[2K";

// 基线：readdir 读一遍，逐项 stat。
void 列目录逐项取状态(const std::string &目录) {
  size_t 非目录 = 0;
  DIR *d = opendir(目录.c_str());
  while (struct dirent *项 = readdir(d)) {
    struct stat 信息;
    if (stat((目录 + "/" + 项->d_name).c_str(), &信息) == 0 && !S_ISDIR(信息.st_mode)) ++非目录;
  }
  closedir(d);
  benchmark::DoNotOptimize(非目录);
}
double 计时(auto &&做) {
  auto 起 = std::chrono::steady_clock::now();
  做();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - 起).count();
}

// 报告：被测与基线的中位数（毫秒）与比值；迭代时间取被测的。
void 报告(benchmark::State &状态, const std::vector<double> &被测, const std::vector<double> &基线) {
  状态.counters["被测ms"] = 中位数(被测) * 1e3;
  状态.counters["基线ms"] = 中位数(基线) * 1e3;
  状态.counters["比值"] = 中位数(被测) / 中位数(基线);
}

// 「cat 文」之后轮流打的字：比记下的排列多，每个加长的查询都得从「文」的结果重新筛，不是照用上一轮的。
const std::string 轮换字 = "dja1234567890ngie";

// 「cat 文」之后交替打一个字与退格，每键到重绘完；第一键（列目录）不计。基线与之交替。
void 按键到重绘(benchmark::State &状态) {
  int 总数 = static_cast<int>(状态.range(0));
  std::string 目录 = 建目录("按键", 总数, 中文数(总数), false);
  伪终端外壳 外壳({HYSH_PATH}, 环境("/usr/bin:/bin"), 目录);
  std::string P = hysh提示(目录);
  外壳.等到结尾(P);
  外壳.计时("cat 文", "❯ cat 文");
  std::vector<double> 被测, 基线, 打字, 退格;
  size_t 第几键 = 0;
  for (auto _ : 状态) {
    char 字 = 轮换字[第几键 / 2 % 轮换字.size()];
    bool 是打字 = 第几键++ % 2 == 0;
    double t = 是打字 ? 外壳.计时(std::string(1, 字), "❯ cat 文" + std::string(1, 字)) : 外壳.计时("\x7f", "❯ cat 文");
    状态.SetIterationTime(t);
    被测.push_back(t);
    (是打字 ? 打字 : 退格).push_back(t);
    基线.push_back(计时([&] { 列目录逐项取状态(目录); }));
  }
  报告(状态, 被测, 基线);
  状态.counters["打字ms"] = 中位数(打字) * 1e3;
  状态.counters["退格ms"] = 中位数(退格) * 1e3;
}
BENCHMARK(按键到重绘)->Arg(500)->Arg(4200)->Arg(20000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

// 同一目录里与 zsh、fish 对照：hysh 在「cat 文」后打一个字到候选窗口画完（同 按键到重绘，打 d 时筛出的
// 正是 文档…），zsh 与 fish 在「cat 文档」上按 Tab 到补全列表出来（它们不认拼音，这是它们筛出同一批的时候）。三者交替，
// 各自退回原样后再量下一轮。没装 zsh 或 fish 时跳过。
void 按键对照zsh与fish(benchmark::State &状态) {
  const char *zsh = "/usr/bin/zsh", *fish = "/usr/bin/fish";
  if (access(zsh, X_OK) != 0 || access(fish, X_OK) != 0) {
    状态.SkipWithError("没装 zsh 或 fish");
    return;
  }
  int 总数 = static_cast<int>(状态.range(0));
  std::string 目录 = 建目录("对照", 总数, 中文数(总数), false);
  // LISTMAX=1：zsh 总是先问要不要列出，问话一出来筛选就做完了；fish 画完列表把光标挪回「> cat 文档」之后。
  auto 环 = 环境("/usr/bin:/bin");
  环["HOME"] = 目录;
  环["LISTMAX"] = "1";
  伪终端外壳 外壳({HYSH_PATH}, 环, 目录), 甲({zsh, "-f", "-i"}, 环, 目录),
      乙({fish, "--no-config", "-i", "-C", "function fish_prompt; echo -n '> '; end"}, 环, 目录);
  外壳.等到结尾(hysh提示(目录));
  外壳.计时("cat 文", "❯ cat 文");
  甲.等到含有("$ ");
  甲.送("cat 文档");
  甲.等到安静(300);
  乙.等到含有("> ");
  乙.等到安静(300);
  乙.送("cat 文档");
  乙.等到安静(300);
  std::vector<double> 被测, 对zsh, 对fish;
  size_t 轮 = 0;
  for (auto _ : 状态) {
    std::string 字(1, 轮换字[轮++ % 轮换字.size()]);
    double t = 外壳.计时(字, "❯ cat 文" + 字);
    状态.SetIterationTime(t);
    被测.push_back(t);
    外壳.计时("\x7f", "❯ cat 文");
    auto 起 = std::chrono::steady_clock::now();
    甲.送("\t");
    甲.等到含有("possibilities");
    对zsh.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - 起).count());
    // 不列；删掉整行重打，下一次 Tab 还是头一次补全（不然接着的 Tab 进菜单轮选或只响铃）。
    甲.送("n\x15" "cat 文档");
    甲.等到安静(50);
    起 = std::chrono::steady_clock::now();
    乙.送("\t");
    乙.等到结尾("\r\x1b[10C");
    对fish.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - 起).count());
    乙.送("\x1b");
    乙.等到安静(50);
  }
  状态.counters["被测ms"] = 中位数(被测) * 1e3;
  状态.counters["zsh毫秒"] = 中位数(对zsh) * 1e3;
  状态.counters["fish毫秒"] = 中位数(对fish) * 1e3;
  状态.counters["比zsh"] = 中位数(被测) / 中位数(对zsh);
  状态.counters["比fish"] = 中位数(被测) / 中位数(对fish);
}
BENCHMARK(按键对照zsh与fish)->Arg(4200)->Arg(20000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// hysh 与 dash 各在一个伪终端上（同一 PATH、都在 /tmp），每轮先后送键、等到下一个提示画完，报告比值。
// 提示之前 hysh 写的是 提示前（运行过程序时是 ⏎ 标记行的回车，否则是回车换行），再是清行与提示。
void 与dash交替计时(benchmark::State &状态, const std::string &PATH, const std::string &hysh键,
                   const std::string &提示前, const std::string &dash键) {
  伪终端外壳 外壳({HYSH_PATH}, 环境(PATH), "/tmp"), 对照({"/bin/dash", "-i"}, 环境(PATH), "/tmp");
  std::string P = hysh提示("/tmp");
  外壳.等到结尾(P);
  对照.等到结尾("$ ");
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    double t = 外壳.计时(hysh键, 提示前 + "\r\x1b[2K" + P);
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(对照.计时(dash键, "\r\n$ "));
  }
  报告(状态, 被测, 基线);
}

// 空行回车到下一个提示画完：PATH 上有 0、2,000、20,000 个中文名的程序；dash 在另一个伪终端上同样回车。
void 空行回车(benchmark::State &状态) {
  int 程序数 = static_cast<int>(状态.range(0));
  std::string 程序目录 = 建目录("程序", 程序数, 程序数, true);
  与dash交替计时(状态, 程序目录 + ":/usr/bin:/bin", "\r", "\r\n", "\r");
}
BENCHMARK(空行回车)->Arg(0)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

// 按拼音首字母打一个 PATH 上（两千个中文名的程序之中）的脚本，到下一个提示；dash 按路径运行同一个脚本。
void 拼音命令(benchmark::State &状态) {
  std::string 程序目录 = 建目录("拼音", 2000, 2000, true);
  std::string 脚本 = 程序目录 + "/测试程序";
  FILE *f = std::fopen(脚本.c_str(), "w");
  std::fputs("#!/bin/sh\n", f);
  std::fclose(f);
  chmod(脚本.c_str(), 0755);
  与dash交替计时(状态, 程序目录 + ":/usr/bin:/bin", "cscx\r", " \r", 脚本 + "\r");
}
BENCHMARK(拼音命令)->UseManualTime()->Unit(benchmark::kMillisecond);

// 一次粘贴 N 个字（「echo 」之后），再 Ctrl-C，到下一个提示画完：时间与写给终端的字节；dash 同样粘贴。
void 粘贴(benchmark::State &状态) {
  std::string 文字 = "echo ";
  for (int64_t i = 0; i < 状态.range(0); ++i) 文字 += "文";
  伪终端外壳 外壳({HYSH_PATH}, 环境("/usr/bin:/bin"), "/tmp"), 对照({"/bin/dash", "-i"}, 环境("/usr/bin:/bin"), "/tmp");
  std::string P = hysh提示("/tmp");
  外壳.等到结尾(P);
  对照.等到结尾("$ ");
  std::vector<double> 被测, 基线;
  size_t 字节 = 0;
  for (auto _ : 状态) {
    auto 起 = std::chrono::steady_clock::now();
    外壳.送(文字 + "\x03");
    字节 = 外壳.等到结尾("^C" + 新提示行 + hysh提示("/tmp", 130));
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - 起).count();
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(对照.计时(文字 + "\x03", "$ "));
  }
  报告(状态, 被测, 基线);
  状态.counters["写出字节"] = static_cast<double>(字节);
}
BENCHMARK(粘贴)->Arg(2000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 在 4,200 个条目的目录里一键一键打「true」回车，10、1,000、10,000 条命令之后的常驻内存；dash 同样。
void 常驻内存(benchmark::State &状态) {
  std::string 目录 = 建目录("内存", 4200, 2200, false);
  for (auto _ : 状态) {
    伪终端外壳 外壳({HYSH_PATH}, 环境("/usr/bin:/bin"), 目录), 对照({"/bin/dash", "-i"}, 环境("/usr/bin:/bin"), 目录);
    std::string P = hysh提示(目录);
    外壳.等到结尾(P);
    对照.等到结尾("$ ");
    int 已做 = 0;
    for (int 目标 : {10, 1000, 10000}) {
      for (; 已做 < 目标; ++已做) {
        std::string 已打;
        for (char c : std::string("true")) {
          已打 += c;
          外壳.计时(std::string(1, c), "❯ " + 已打);
          对照.计时(std::string(1, c), std::string(1, c));
        }
        外壳.计时("\r", " \r\r\x1b[2K" + P);  // 运行过程序：提示前有 ⏎ 标记行
        对照.计时("\r", "\r\n$ ");
      }
      状态.counters["hysh " + std::to_string(目标) + " 条 MB"] = 外壳.常驻千字节() / 1024.0;
      状态.counters["dash " + std::to_string(目标) + " 条 MB"] = 对照.常驻千字节() / 1024.0;
    }
  }
}
BENCHMARK(常驻内存)->Iterations(1)->Unit(benchmark::kSecond);

// 进程内：一次按键（当前词的候选与重绘）、一个提示（程序目录）分配的堆字节；中途回收过的一次不算。
// 按键这一项给全部候选做补全文本（当前匹配候选可列空词），键循环只给窗口里的做：是它的上限。
struct 基准现场 {
  explicit 基准现场(const std::string &目录) : 原目录(open(".", O_RDONLY | O_DIRECTORY)), 原输出(dup(1)) {
    if (chdir(目录.c_str()) != 0) std::abort();
    int 空 = open("/dev/null", O_WRONLY);
    dup2(空, 1);
    close(空);
  }
  ~基准现场() {
    std::fflush(stdout);
    dup2(原输出, 1);
    close(原输出);
    if (fchdir(原目录) != 0) std::abort();
    close(原目录);
  }
  int 原目录, 原输出;
};

template <class 做类>
double 分配字节(做类 做) {
  值 *前 = 禾语_当前分配指针;
  做();
  return 禾语_当前分配指针 >= 前 ? static_cast<double>(禾语_当前分配指针 - 前) * sizeof(值) : -1;
}

void 每键每提示堆字节(benchmark::State &状态) {
  namespace 编 = 禾语终端::交互编辑;
  static std::string 目录 = 建目录("堆", 4200, 2200, false);
  static std::string 程序目录 = 建目录("堆程序", 2000, 2000, true);
  基准现场 现场(目录);
  setenv("PATH", (程序目录 + ":/usr/bin:/bin").c_str(), 1);
  基准保留格(1) = 静态串值("\x1b[36m/tmp/禾语基准\x1b[0m ❯ ");
  基准保留格(2) = 静态串值("cat 文d");
  std::vector<double> 每键, 每提示;
  for (auto _ : 状态) {
    double 提示 = 分配字节([] { 基准保留格(0) = 基准应用(禾语终端::程序解析::枚举可执行程序, {元}); });
    double 键 = 分配字节([] {
      基准保留格(3) = 基准应用(编::当前匹配候选可列空词, {基准保留格(2), 基准保留格(0), 阴值});
      基准应用(编::重绘编辑器, {基准保留格(1), 基准保留格(2), 整数值(0), 基准保留格(3), 整数值(5)});
    });
    if (提示 >= 0) 每提示.push_back(提示);
    if (键 >= 0) 每键.push_back(键);
  }
  状态.counters["每键KB"] = 中位数(每键) / 1024;
  状态.counters["每提示KB"] = 中位数(每提示) / 1024;
}
BENCHMARK(每键每提示堆字节)->Unit(benchmark::kMillisecond);
}  // namespace
