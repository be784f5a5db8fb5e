// 外壳：启动一次（对 dash），按拼音解析要查整个程序目录的命令名（对直接列目录并逐项 stat 的 C++ 做法）。
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "基准辅助.hpp"
#include "禾语终端/程序解析.hpp"

extern char **environ;

namespace {
// 运行一次 程序 参数…，等它结束。
void 运行一次(const std::vector<const char *> &命令) {
  std::vector<char *> argv;
  for (const char *a : 命令) argv.push_back(const_cast<char *>(a));
  argv.push_back(nullptr);
  pid_t 子;
  if (posix_spawn(&子, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::abort();
  int 状态;
  if (waitpid(子, &状态, 0) != 子 || !WIFEXITED(状态) || WEXITSTATUS(状态) != 0) std::abort();
}

void 启动(benchmark::State &状态, std::vector<const char *> 命令) {
  if (access(命令[0], X_OK) != 0) {
    状态.SkipWithError("没有这个程序");
    return;
  }
  for (auto _ : 状态) 运行一次(命令);
}
BENCHMARK_CAPTURE(启动, hysh, {HYSH_PATH, "-c", ""})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(启动, dash, {"/bin/dash", "-c", "true"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(启动, bash, {"/bin/bash", "-c", "true"})->Unit(benchmark::kMillisecond);

// 本机的 PATH 下，一个哪里都没有的拼音名：本地一遍，整个目录一遍。
void 解析拼音名(benchmark::State &状态) {
  值 名 = 静态串值("meiyouzhegemingling");
  for (auto _ : 状态) benchmark::DoNotOptimize(基准应用(禾语终端::程序解析::解析程序, {名}));
}
BENCHMARK(解析拼音名)->Unit(benchmark::kMillisecond);

// 基线：与解析读同样的目录（当前目录两遍，PATH 各项一遍），每个条目 stat 一次。
void 列目录逐项状态(benchmark::State &状态) {
  std::vector<std::string> 目录们{".", "."};
  const char *搜索路径 = std::getenv("PATH");
  std::string 全部 = 搜索路径 ? 搜索路径 : "/usr/local/bin:/usr/bin:/bin";
  for (size_t 起 = 0;;) {
    size_t 尾 = 全部.find(':', 起);
    std::string 项 = 全部.substr(起, 尾 == std::string::npos ? std::string::npos : 尾 - 起);
    目录们.push_back(项.empty() ? "." : 项);
    if (尾 == std::string::npos) break;
    起 = 尾 + 1;
  }
  for (auto _ : 状态) {
    size_t 可执行数 = 0;
    for (auto &目录 : 目录们) {
      DIR *d = opendir(目录.c_str());
      if (!d) continue;
      while (struct dirent *e = readdir(d)) {
        std::string 路径 = 目录 + "/" + e->d_name;
        struct stat 信息;
        if (stat(路径.c_str(), &信息) == 0 && S_ISREG(信息.st_mode) && access(路径.c_str(), X_OK) == 0) ++可执行数;
      }
      closedir(d);
    }
    benchmark::DoNotOptimize(可执行数);
  }
}
BENCHMARK(列目录逐项状态)->Unit(benchmark::kMillisecond);

const bool 已登记 = [] {
  登记比值({"启动/hysh", "启动/dash", "hysh -c '' 对 dash -c true"});
  登记比值({"解析拼音名", "列目录逐项状态", "查整个程序目录的解析 对 列目录加逐项 stat"});
  return true;
}();
}  // namespace
