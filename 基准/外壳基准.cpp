// 外壳：启动一次（与 dash 交替着跑），按拼音解析要查整个程序目录的命令名（PATH 上两千个中文名的程序；
// 对直接列目录并逐项 stat 的 C++ 做法）。
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

double 运行计时(const std::vector<const char *> &命令) {
  auto 起 = std::chrono::steady_clock::now();
  运行一次(命令);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - 起).count();
}

std::vector<double> &排好(std::vector<double> &v) {
  std::sort(v.begin(), v.end());
  return v;
}

// 启动一次：hysh -c '' 与 dash -c true 交替着跑，各取中位数。
void 启动对dash(benchmark::State &状态) {
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    double t = 运行计时({HYSH_PATH, "-c", ""});
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(运行计时({"/bin/dash", "-c", "true"}));
  }
  double 甲 = 排好(被测)[被测.size() / 2], 乙 = 排好(基线)[基线.size() / 2];
  状态.counters["被测ms"] = 甲 * 1e3;
  状态.counters["基线ms"] = 乙 * 1e3;
  状态.counters["比值"] = 甲 / 乙;
}
BENCHMARK(启动对dash)->UseManualTime()->Unit(benchmark::kMillisecond);

// 两千个中文名的程序在 PATH 上，一个哪里都没有的拼音名：本地一遍，整个程序目录一遍（记下的条目可用时）。
const std::string &两千程序目录() {
  static std::string 路径 = [] {
    std::string 模板 = "/tmp/禾语基准-解析-XXXXXX";
    if (!mkdtemp(模板.data())) std::abort();
    const char *字头[] = {"文档", "笔记", "照片", "文件", "报告", "音乐", "视频", "数据"};
    for (int i = 0; i < 2000; ++i) {
      std::string 名 = 模板 + "/" + 字头[i % 8] + std::to_string(i);
      FILE *f = std::fopen(名.c_str(), "w");
      if (!f) std::abort();
      std::fclose(f);
      chmod(名.c_str(), 0755);
    }
    return 模板;
  }();
  return 路径;
}
std::string 解析用PATH() { return 两千程序目录() + ":/usr/bin:/bin"; }

void 解析拼音名(benchmark::State &状态) {
  setenv("PATH", 解析用PATH().c_str(), 1);
  值 名 = 静态串值("meiyouzhegemingling");
  for (auto _ : 状态) benchmark::DoNotOptimize(基准应用(禾语终端::程序解析::解析程序, {名}));
}
BENCHMARK(解析拼音名)->Unit(benchmark::kMillisecond);

// 基线：与解析读同样的目录（当前目录两遍，PATH 各项一遍），每个条目 stat 一次。
void 列目录逐项状态(benchmark::State &状态) {
  std::vector<std::string> 目录们{".", "."};
  std::string 全部 = 解析用PATH();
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
  登记比值({"解析拼音名", "列目录逐项状态", "查整个程序目录的解析 对 列目录加逐项 stat"});
  return true;
}();
}  // namespace
