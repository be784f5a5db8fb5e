// 外壳作为整个进程：启动一次（对 dash）；按拼音首字母经管道送一条命令，或一个会话送两千条（对 dash 经管道
// 按路径运行同一个脚本）；
// -c 一个哪里都没有的名字，要查整个程序目录（对同样那些目录 readdir 加逐项 stat 的下限）。都交替着跑。
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "基准/伪终端.hpp"
#include "基准辅助.hpp"

// Times shells as whole child processes, from spawn to exit, and compares each hysh run with a
// dash run or a directory scan made in the same round. 运行计时 measures 运行一次, which spawns the
// command, feeds its input through a pipe and waits for the end. A start failure, a signal, unread
// input or an unexpected status throws, and 稳跑 then skips that benchmark instead of reporting a
// false time. Children start in one shared empty directory with just PATH, LANG and HOME set, so
// the caller's own surroundings do not count.
extern char **environ;

namespace {
// 子进程的当前目录：一个空目录。
const std::string &工作目录() {
  static std::string 目录 = 新临时目录("工作目录");
  return 目录;
}

// 在 工作目录 里运行一次 命令，标准输入是装着 输入 的管道，标准输出与标准错误丢掉；等它结束，给出退出状态。
int 运行一次(const std::vector<std::string> &命令, const std::string &PATH, const std::string &输入 = "") {
  std::vector<char *> argv;
  for (auto &a : 命令) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::string 路径项 = "PATH=" + PATH;
  std::vector<char *> envp{路径项.data(), const_cast<char *>("LANG=C.UTF-8"), const_cast<char *>("HOME=/tmp"), nullptr};
  int 管[2];
  // Close-on-exec keeps the write end out of the child; if the child held it, its own read would
  // never reach end of file. The copy made on descriptor 0 does not carry the flag.
  if (pipe2(管, O_CLOEXEC) != 0) throw std::runtime_error("开不了管道");
  posix_spawn_file_actions_t 动作;
  posix_spawn_file_actions_init(&动作);
  posix_spawn_file_actions_adddup2(&动作, 管[0], 0);
  posix_spawn_file_actions_addopen(&动作, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&动作, 1, 2);
  posix_spawn_file_actions_addchdir_np(&动作, 工作目录().c_str());
  pid_t 子;
  int 错 = posix_spawn(&子, argv[0], &动作, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&动作);
  // With this copy closed the child is the sole reader, so a child that exits early makes write
  // fail instead of block.
  close(管[0]);
  if (错 != 0) throw std::runtime_error("启动不了 " + 命令[0]);
  // 子进程起来之后再写：输入比管道的缓冲大也不会卡住。子进程早早退出时写得 EPIPE，不让 SIGPIPE 杀掉基准。
  struct sigaction 忽略{}, 原来{};
  忽略.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &忽略, &原来);
  size_t 已写 = 0;
  while (已写 < 输入.size()) {
    ssize_t n = write(管[1], 输入.data() + 已写, 输入.size() - 已写);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    已写 += static_cast<size_t>(n);
  }
  sigaction(SIGPIPE, &原来, nullptr);
  // Closing gives the child end of file and must come before waitpid: a shell still waiting for
  // input would never exit.
  close(管[1]);
  int 状态;
  if (waitpid(子, &状态, 0) != 子 || !WIFEXITED(状态)) throw std::runtime_error(命令[0] + " 没有正常结束");
  // Checked after the child is reaped. A shell that quit early may still return 0, and its time
  // would cover too little work.
  if (已写 < 输入.size()) throw std::runtime_error(命令[0] + " 没有读完输入");
  return WEXITSTATUS(状态);
}
double 运行计时(const std::vector<std::string> &命令, const std::string &PATH, const std::string &输入 = "",
               int 应有状态 = 0) {
  int 状态码 = 0;
  double t = 计时([&] { 状态码 = 运行一次(命令, PATH, 输入); });
  if (状态码 != 应有状态) throw std::runtime_error(命令[0] + " 的状态是 " + std::to_string(状态码));
  return t;
}
const std::string 系统PATH = "/usr/bin:/bin";

// 启动一次：hysh -c '' 与 dash -c true 交替着跑，各取中位数。
void 启动对dash(benchmark::State &状态) {
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    double t = 运行计时({HYSH_PATH, "-c", ""}, 系统PATH);
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(运行计时({"/bin/dash", "-c", "true"}, 系统PATH));
  }
  报告(状态, 被测, 基线);
}

// 按拼音首字母经管道送「csjb」（PATH 上 N 个中文名的程序之中的「测试脚本」）给 hysh，到它结束；
// dash 经管道按路径运行同一个脚本。
void 拼音命令管道(benchmark::State &状态) {
  int 程序数 = static_cast<int>(状态.range(0));
  std::string 程序目录 = 条目目录(程序数, 程序数, true), 脚本 = 程序目录 + "/测试脚本";
  写脚本(脚本);
  std::string PATH = 程序目录 + ":" + 系统PATH;
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    double t = 运行计时({HYSH_PATH}, PATH, "csjb\n");
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(运行计时({"/bin/dash"}, PATH, 脚本 + "\n"));
  }
  报告(状态, 被测, 基线);
}

// 一个进程经管道读 2,000 行「csjb」，一行一行按拼音运行 测试脚本（PATH 上 N 个中文名的程序），到它结束；
// dash 经管道读同样多行的脚本路径。报每条命令的毫秒数：程序目录只列一次，量的是每条命令的解析与运行。
void 拼音命令管道会话(benchmark::State &状态) {
  int 程序数 = static_cast<int>(状态.range(0));
  std::string 程序目录 = 条目目录(程序数, 程序数, true), 脚本 = 程序目录 + "/测试脚本";
  写脚本(脚本);
  std::string PATH = 程序目录 + ":" + 系统PATH;
  constexpr int 行数 = 2000;
  std::string 拼音行, 路径行;
  for (int i = 0; i < 行数; ++i) 拼音行 += "csjb\n", 路径行 += 脚本 + "\n";
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    // Dividing by 2,000 also spreads the single start-up and directory listing over the lines,
    // leaving a time per command.
    double t = 运行计时({HYSH_PATH}, PATH, 拼音行) / 行数;
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(运行计时({"/bin/dash"}, PATH, 路径行) / 行数);
  }
  报告(状态, 被测, 基线);
}

// hysh -c 一个哪里都没有的拼音名（状态 127）：精确查找、当前目录、整个程序目录都要查一遍。
// 基线：当前目录与 PATH 各目录 readdir 加逐项 stat；另报同一轮里 hysh -c '' 的启动时间。
void 未知名解析(benchmark::State &状态) {
  int 程序数 = static_cast<int>(状态.range(0));
  std::string PATH = 条目目录(程序数, 程序数, true) + ":" + 系统PATH;
  auto 目录们 = 拆PATH(PATH);
  // The child searches its working directory as well, so the baseline has to list it too.
  目录们.push_back(工作目录());
  std::vector<double> 被测, 基线, 启动;
  for (auto _ : 状态) {
    double t = 运行计时({HYSH_PATH, "-c", "meiyouzhegemingling"}, PATH, "", 127);
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(计时([&] { 列目录逐项取状态(目录们); }));
    启动.push_back(运行计时({HYSH_PATH, "-c", ""}, PATH));
  }
  报告(状态, 被测, 基线);
  状态.counters["启动ms"] = 中位数(启动) * 1e3;
}

void 登记() {
  auto 注册 = [](const char *名, void (*做)(benchmark::State &)) {
    return benchmark::RegisterBenchmark(名, [做](benchmark::State &状态) { 稳跑(状态, 做); });
  };
  注册("启动对dash", 启动对dash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
  注册("拼音命令管道", 拼音命令管道)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
  // Six rounds are enough to run 12,000 commands in either shell.
  注册("拼音命令管道会话", 拼音命令管道会话)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
  注册("未知名解析", 未知名解析)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
}
const bool 已登记 = (登记(), true);
}  // namespace
