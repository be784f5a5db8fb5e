/*
 * Runs the registered benchmarks in a child process and supplies what they share: calls into the
 * language runtime, generated test directories, a readdir and stat baseline, and reporting. main
 * creates a temporary root and forks; the parent waits and then deletes the root. The child starts
 * the runtime, loads the module definitions, registers the retained slots as collector roots and
 * then runs the benchmarks, so 基准应用 and 新临时目录 depend on main having come that far. 比值报告 records
 * times by name during the run, and main afterwards divides the pairs entered with 登记比值.
 */
#include "基准/基准辅助.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "禾语终端/入口.hpp"

namespace {
constexpr int 保留格数 = 16;
值 保留格们[保留格数];

// A function-local static is built on first use, so pairs can be entered from static initialisers
// in other files, whatever their order.
std::vector<比值项> &比值表() {
  static std::vector<比值项> 表;
  return 表;
}

// 控制台报告之外记下每个基准的时间，最后打印比值。
class 比值报告 : public benchmark::ConsoleReporter {
 public:
  // Times are in each benchmark's own unit, so both names of a pair need the same unit for their
  // ratio to mean anything.
  std::map<std::string, double> 时间;
  void ReportRuns(const std::vector<Run> &运行们) override {
    ConsoleReporter::ReportRuns(运行们);
    for (auto &r : 运行们)
      if (!r.error_occurred) 时间[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

std::string 临时根;
pid_t 基准进程 = -1;

int 删一项(const char *路径, const struct stat *, int, struct FTW *) { return remove(路径), 0; }
void 删掉临时根() {
  // Goes depth first, because remove needs a directory to be empty. Symbolic links are not
  // followed, so their targets outside the root stay untouched.
  if (!临时根.empty()) nftw(临时根.c_str(), 删一项, 64, FTW_DEPTH | FTW_PHYS);
}
void 转给基准进程(int 信号) { kill(基准进程, 信号); }

// 词表：常用的二字词，首字与拼音各不相同。
const char *const 词们[] = {
    "文档", "笔记", "照片", "报告", "音乐", "视频", "数据", "项目", "会议", "合同", "发票", "简历", "课程", "作业",
    "论文", "地图", "日记", "相册", "备份", "草稿", "计划", "预算", "名单", "通知", "模板", "设计", "代码", "测试",
    "日志", "配置", "说明", "手册", "图片", "截图", "录音", "账单", "工资", "客户", "产品", "市场", "销售", "采购",
    "库存", "财务", "税务", "年报", "季度", "周报", "总结", "方案", "讲义", "面试", "旅行", "菜谱", "健身", "电影",
    "小说", "诗歌", "新闻", "天气", "股票", "基金", "银行", "保险", "医院", "学校", "公司", "家庭", "重庆", "长城",
    "音频", "脚本", "工具", "游戏", "翻译", "字典", "邮件", "网页", "软件", "硬件", "服务", "接口", "文件", "资料",
    "目录", "清单", "表格", "演示", "素材", "壁纸", "字体", "证书", "密码", "钥匙", "快递", "订单", "收据", "行程"};
constexpr int 词数 = sizeof 词们 / sizeof 词们[0];
const char *const 英文词们[] = {"report", "img", "notes", "backup", "data", "build", "photo", "invoice", "draft",
                                "budget", "log", "config", "readme", "todo", "video", "music", "scan", "test"};
const char *const 后缀们[] = {"", "", ".txt", ".md", ".pdf", ".jpg", ".png", ".docx", ".xlsx", ".mp3", ".zip", ".log"};

uint32_t 搅(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352d;
  x ^= x >> 15;
  x *= 0x846ca68b;
  return x ^ (x >> 16);
}
}  // namespace

值 &基准保留格(int i) { return 保留格们[i]; }
void 清空保留格() {
  for (auto &格 : 保留格们) 格 = 元;
}

值 基准应用(const 值 &函数, std::initializer_list<值> 实参) {
  值 *T = 禾语栈开始;
  // The frame is built at the start of the stack on each call, over that of the previous one. T[7]
  // holds the value being applied and then each result, while argument i waits in T[8 + i].
  准备宿主帧(T);
  int k = 宿主备实参(T, 函数, 实参);
  for (int i = 0; i < k; ++i) T[7] = 宿主应用一次(T, T[7], T[8 + i]);
  return T[7];
}

void 登记比值(比值项 项) { 比值表().push_back(std::move(项)); }

std::string 新临时目录(const std::string &用途) {
  std::string 模板 = 临时根 + "/" + 用途 + "-XXXXXX";
  if (!mkdtemp(模板.data())) throw std::runtime_error("建不了临时目录 " + 模板);
  return 模板;
}

std::string 中文条目名(int i) {
  uint32_t h = 搅(static_cast<uint32_t>(i) * 2654435761u + 1);
  std::string 名 = 词们[h % 词数];
  if (h >> 28 & 1) 名 += 词们[(h >> 8) % 词数];
  // The number keeps the names distinct, since the words hold no digits. The hash depends on i
  // alone, so another run produces the same names.
  名 += std::to_string(i);
  return 名 + 后缀们[(h >> 20) % 12];
}
std::string 阿斯基条目名(int i) {
  uint32_t h = 搅(static_cast<uint32_t>(i) * 40503u + 7);
  return std::string(英文词们[h % 18]) + (h >> 8 & 1 ? "_" : "-") + std::to_string(i) + 后缀们[(h >> 20) % 12];
}
// 20,000 entries give 10,476. The product is widened because it would overflow a 32-bit int from
// 976,129 entries on.
int 中文数(int 条目总数) { return static_cast<int>(static_cast<long long>(条目总数) * 2200 / 4200); }

void 写脚本(const std::string &路径) {
  FILE *f = std::fopen(路径.c_str(), "w");
  if (!f) throw std::runtime_error("写不了 " + 路径);
  std::fputs("#!/bin/sh\n", f);
  std::fclose(f);
  chmod(路径.c_str(), 0755);
}

std::string 条目目录(int 条目总数, int 中文数目, bool 可执行) {
  static std::map<std::tuple<int, int, bool>, std::string> 已建;
  // Equal arguments share one directory, so a benchmark that adds files to it has to allow for the
  // others.
  auto &目录 = 已建[{条目总数, 中文数目, 可执行}];
  if (!目录.empty()) return 目录;
  目录 = 新临时目录(std::to_string(条目总数) + (可执行 ? "个程序" : "个条目"));
  for (int i = 0; i < 条目总数; ++i) {
    std::string 路径 = 目录 + "/" + (i < 中文数目 ? 中文条目名(i) : 阿斯基条目名(i));
    if (可执行) {
      写脚本(路径);
    } else {
      int fd = open(路径.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("建不了 " + 路径);
      close(fd);
    }
  }
  return 目录;
}

size_t 列目录逐项取状态(const std::vector<std::string> &目录们) {
  size_t 非目录 = 0;
  for (auto &目录 : 目录们) {
    DIR *d = opendir(目录.c_str());
    if (!d) continue;
    while (struct dirent *项 = readdir(d)) {
      struct stat 信息;
      if (fstatat(dirfd(d), 项->d_name, &信息, 0) == 0 && !S_ISDIR(信息.st_mode)) ++非目录;
    }
    closedir(d);
  }
  benchmark::DoNotOptimize(非目录);
  return 非目录;
}

std::vector<std::string> 拆PATH(const std::string &PATH) {
  std::vector<std::string> 目录们;
  for (size_t 起 = 0;;) {
    size_t 尾 = PATH.find(':', 起);
    std::string 项 = PATH.substr(起, 尾 == std::string::npos ? std::string::npos : 尾 - 起);
    // "a::b" gives a, "." and b, as an empty entry in PATH means the current directory.
    目录们.push_back(项.empty() ? "." : 项);
    if (尾 == std::string::npos) return 目录们;
    起 = 尾 + 1;
  }
}

static double 中位(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
void 报告(benchmark::State &状态, const std::vector<double> &被测, const std::vector<double> &基线,
          const std::string &前缀) {
  状态.counters[前缀 + "被测ms"] = 中位(被测) * 1e3;
  状态.counters[前缀 + "基线ms"] = 中位(基线) * 1e3;
  状态.counters[前缀 + "比值"] = 中位(被测) / 中位(基线);
}

// 主进程只建临时根、等基准进程结束、删掉临时根：基准进程崩溃或被信号杀死也不留下文件。
int main(int argc, char **argv) {
  char 模板[] = "/tmp/禾语基准-XXXXXX";
  if (!mkdtemp(模板)) return 1;
  临时根 = 模板;
  基准进程 = fork();
  if (基准进程 < 0) return 删掉临时根(), 1;
  if (基准进程 > 0) {
    for (int 信号 : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(信号, 转给基准进程);
    int 状态 = 0;
    // An interrupted wait is taken up again, so the root is not deleted under a running child.
    while (waitpid(基准进程, &状态, 0) < 0 && errno == EINTR) {
    }
    删掉临时根();
    if (WIFSIGNALED(状态)) std::fprintf(stderr, "基准进程死于信号 %d\n", WTERMSIG(状态));
    return WIFEXITED(状态) ? WEXITSTATUS(状态) : 1;
  }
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
  std::fflush(stdout);
  return 0;
}

// With 98 words, 0 gives 文档笔记 and 98 gives 文档照片; the pairs repeat from 98 × 98 = 9604 on.
std::string 词组名(int i) { return std::string(词们[i % 词数]) + 词们[(i % 词数 + 1 + i / 词数) % 词数]; }
int 显示宽度(const std::string &文字) {
  int 宽 = 0;
  // Counts lead bytes and skips continuation bytes, so "cat 文" is 4 + 2 = 6. Any character outside
  // ASCII is taken to be 2 wide.
  for (unsigned char c : 文字)
    if (c < 0x80) ++宽;
    else if (c >= 0xC0) 宽 += 2;
  return 宽;
}
