// 行编辑器：一次按键到重绘完（当前词的候选：列目录、拼音筛选、补全文本；画编辑行与候选窗口），
// 目录里两千个中文名、两千个 ASCII 名，程序目录是本机 PATH 的；基线是同一目录的 readdir 加逐项 stat。
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "基准辅助.hpp"
#include "禾语终端/交互编辑.hpp"
#include "禾语终端/程序解析.hpp"

namespace {
constexpr int 每种条目数 = 2000;

// 中文名：几个常见字打头、带编号；ASCII 名：file 加编号。进程结束时留给系统清理。
const std::string &编辑基准目录() {
  static std::string 路径 = [] {
    std::string 模板 = "/tmp/禾语基准-编辑-XXXXXX";
    if (!mkdtemp(模板.data())) std::abort();
    const char *字头[] = {"文档", "笔记", "照片", "文件", "报告", "音乐", "视频", "数据"};
    for (int i = 0; i < 每种条目数; ++i) {
      for (std::string 名 : {std::string(字头[i % 8]) + std::to_string(i), "file" + std::to_string(i)}) {
        FILE *f = std::fopen((模板 + "/" + 名).c_str(), "w");
        if (!f) std::abort();
        std::fclose(f);
      }
    }
    return 模板;
  }();
  return 路径;
}

// 进入目录、标准输出接到 /dev/null；离开时复原。
struct 基准现场 {
  基准现场() : 原目录(open(".", O_RDONLY | O_DIRECTORY)), 原输出(dup(1)) {
    if (chdir(编辑基准目录().c_str()) != 0) std::abort();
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

// 键入「cat 文」之后的一轮：候选（参数位置的路径补全）与重绘。
void 按键到重绘(benchmark::State &状态) {
  namespace 编 = 禾语终端::交互编辑;
  基准现场 现场;
  基准保留格(0) = 基准应用(禾语终端::程序解析::枚举可执行程序, {元});
  基准保留格(1) = 静态串值("\x1b[36m/tmp/禾语基准\x1b[0m ❯ ");
  基准保留格(2) = 静态串值("cat 文");
  for (auto _ : 状态) {
    基准保留格(3) = 基准应用(编::当前匹配候选可列空词, {基准保留格(2), 基准保留格(0), 阴值});
    值 可见 = 基准应用(编::重绘编辑器, {基准保留格(1), 基准保留格(2), 整数值(0), 基准保留格(3), 整数值(5)});
    benchmark::DoNotOptimize(可见);
  }
  状态.SetItemsProcessed(状态.iterations() * 2 * 每种条目数);
}

// 基线：readdir 读一遍，逐项 stat，名字复制进 C++ 字符串。
void 列目录并逐项取状态(benchmark::State &状态) {
  for (auto _ : 状态) {
    std::vector<std::string> 名们;
    DIR *目录 = opendir(编辑基准目录().c_str());
    while (struct dirent *项 = readdir(目录)) {
      std::string 全名 = 编辑基准目录() + "/" + 项->d_name;
      struct stat 信息;
      if (stat(全名.c_str(), &信息) == 0 && S_ISDIR(信息.st_mode)) continue;
      名们.emplace_back(项->d_name);
    }
    closedir(目录);
    benchmark::DoNotOptimize(名们.data());
  }
  状态.SetItemsProcessed(状态.iterations() * 2 * 每种条目数);
}

BENCHMARK(按键到重绘)->Unit(benchmark::kMillisecond);
BENCHMARK(列目录并逐项取状态)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool 已登记 = (登记比值({"按键到重绘", "列目录并逐项取状态", "一次按键到重绘完 / 列目录加逐项 stat"}), true);
}  // namespace
