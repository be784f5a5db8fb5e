// 操作系统层：列目录、按名查找可执行程序、捕获子进程输出，各对最直接的系统调用做法。
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "基准辅助.hpp"
#include "运行时支持库/原生/子进程.hpp"
#include "运行时支持库/原生/文件系统.hpp"

extern char **environ;

namespace {
constexpr int 条目数 = 1000;

// 放一千个空文件的临时目录。
const std::string &千项目录() {
  // The lambda runs once, on the first call, so the files are created a single time and reused by
  // both listing benchmarks.
  static std::string 路径 = [] {
    std::string 模板 = 新临时目录("列目录");
    for (int i = 0; i < 条目数; ++i) {
      std::string 名 = 模板 + "/文件" + std::to_string(i);
      FILE *f = std::fopen(名.c_str(), "w");
      // A missing file would make the item counts wrong, so failure ends the process.
      if (!f) std::abort();
      std::fclose(f);
    }
    return 模板;
  }();
  return 路径;
}

void 列出千项文件夹(benchmark::State &状态) {
  值 路径 = 静态串值(千项目录().c_str());
  for (auto _ : 状态) benchmark::DoNotOptimize(禾语_同步列出文件夹(路径));
  // readdir also yields "." and "..", so 1,002 entries are read per pass.
  状态.SetItemsProcessed(状态.iterations() * (条目数 + 2));
}

// 基线：readdir 读一遍，名字复制进 C++ 字符串。
void 读目录复制名字(benchmark::State &状态) {
  for (auto _ : 状态) {
    std::vector<std::string> 名们;
    // Opening and closing stay inside the loop, so their cost is part of the baseline.
    DIR *目录 = opendir(千项目录().c_str());
    while (struct dirent *项 = readdir(目录)) 名们.emplace_back(项->d_name);
    closedir(目录);
    benchmark::DoNotOptimize(名们.data());
  }
  状态.SetItemsProcessed(状态.iterations() * (条目数 + 2));
}

// 找 sh：按 PATH 逐项试（都没有才试 ./sh）。
void 查找可执行程序(benchmark::State &状态) {
  // Replaces PATH for the whole process, so benchmarks that run later see this value too.
  setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
  值 名 = 静态串值("sh");
  for (auto _ : 状态) benchmark::DoNotOptimize(禾语_查找可执行程序(名));
}

// 基线：对找到的那个路径做一次 stat 加 access。
void 单次可执行测试(benchmark::State &状态) {
  // Element 1 of the result tuple is the path found. It is copied into a C++ string before timing,
  // so the loop reads no runtime value.
  值 找到 = 元组元素(禾语_查找可执行程序(静态串值("sh")), 1);
  std::string 路径(串字节(找到));
  for (auto _ : 状态) {
    struct stat 状态信息;
    benchmark::DoNotOptimize(stat(路径.c_str(), &状态信息) == 0 && access(路径.c_str(), X_OK) == 0);
  }
}

void 捕获真程序输出(benchmark::State &状态) {
  // Means no arguments: an empty tuple paired with the integer 0.
  值 空参数[2] = {元组值(nullptr, 0), 整数值(0)};
  值 程序 = 静态串值("/bin/true");
  for (auto _ : 状态) benchmark::DoNotOptimize(禾语_同步运行子进程并获取输出(程序, 元组值(空参数, 2)));
}

// 基线：不接管道、不设信号属性，直接派生再等待。
void 直接派生等待(benchmark::State &状态) {
  // A writable array, because argv elements are char * and a string literal is const.
  char 程序[] = "/bin/true";
  char *向量[] = {程序, nullptr};
  for (auto _ : 状态) {
    pid_t 子;
    int 状态码;
    // Each child is reaped before the next starts, so no zombies pile up across iterations.
    if (posix_spawn(&子, 程序, nullptr, nullptr, 向量, environ) == 0) waitpid(子, &状态码, 0);
  }
}

BENCHMARK(列出千项文件夹);
BENCHMARK(读目录复制名字);
BENCHMARK(查找可执行程序);
BENCHMARK(单次可执行测试);
BENCHMARK(捕获真程序输出)->Unit(benchmark::kMicrosecond);
BENCHMARK(直接派生等待)->Unit(benchmark::kMicrosecond);

// Runs during static initialisation; each name here must equal a registered benchmark name.
[[maybe_unused]] const bool 已登记 = [] {
  登记比值({"列出千项文件夹", "读目录复制名字", "列目录做成堆串数组对 readdir 复制名字"});
  登记比值({"查找可执行程序", "单次可执行测试", "逐项试 PATH 对一次 stat+access"});
  登记比值({"捕获真程序输出", "直接派生等待", "两条捕获管道与 poll 循环的额外代价"});
  return true;
}();
}  // namespace
