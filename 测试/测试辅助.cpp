/*
 * Calls closures from C++, runs child programs and collects their results, and holds the entry
 * point of the test program. The calling helpers all go through 逐个应用 and differ in whether an
 * exception is trapped and whether it counts as a test failure. Child programs are fed and drained
 * over three pipes until their outputs close, then reaped. main must start the library before any
 * test runs, and a listener resets the host state at the start of each test.
 */
#include "测试辅助.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

extern char **environ;

namespace {
class 用例监听 : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override { 重置宿主状态(); }
};
}  // namespace

应用结果 试应用(const 值 &函数, std::initializer_list<值> 实参) { return 逐个应用(函数, 实参, true); }

值 不截异常应用(const 值 &函数, std::initializer_list<值> 实参) { return 逐个应用(函数, 实参, false).返回值; }

值 应用(const 值 &函数, std::initializer_list<值> 实参) {
  应用结果 r = 试应用(函数, 实参);
  // The failure is not fatal: the caller still receives 返回值 and carries on.
  if (r.异常) ADD_FAILURE() << "意外的禾语异常：" << *r.异常;
  return r.返回值;
}

std::string 应用得异常(const 值 &函数, std::initializer_list<值> 实参) {
  应用结果 r = 试应用(函数, 实参);
  if (!r.异常) {
    ADD_FAILURE() << "期望禾语异常，却正常返回";
    return "";
  }
  return *r.异常;
}

std::string 文本(值 v) {
  EXPECT_TRUE(是串(v)) << "不是字符串，种类 " << 种类(v);
  if (!是串(v)) return "";
  return std::string(串字节(v), 串长度(v));
}

std::vector<值> 列元素(值 v) {
  std::vector<值> 结果们;
  // Constructor 2 is a cell with the element in field 0 and the rest in field 1; constructor 1
  // ends the list. Anything else stops the walk, and the elements gathered so far are still
  // returned.
  while (种类(v) == 种类_构造器 && 构造编号(v) == 2) {
    结果们.push_back(字段(v, 0));
    v = 字段(v, 1);
  }
  EXPECT_TRUE(种类(v) == 种类_构造器 && 构造编号(v) == 1) << "不是以罄结尾的列";
  return 结果们;
}

进程结果 运行程序(const std::vector<std::string> &命令, const std::map<std::string, std::string> &环境,
                  const std::string &输入) {
  int 入[2], 出[2], 错[2];
  for (int *管道 : {入, 出, 错}) {
    if (pipe(管道)) std::abort();
    // dup2 clears this flag on its copies, so after execve the child holds just descriptors 0, 1
    // and 2. If it kept the write end of its own input, it would never see end of file.
    fcntl(管道[0], F_SETFD, FD_CLOEXEC);
    fcntl(管道[1], F_SETFD, FD_CLOEXEC);
  }
  std::vector<std::string> 环境串;
  for (char **e = environ; *e; ++e) {
    std::string 项 = *e;
    std::string 名 = 项.substr(0, 项.find('='));
    // 运行时的设置只由用例给出，不从测试进程继承。
    if (!环境.count(名) && !名.starts_with("HY_GC_")) 环境串.push_back(项);
  }
  for (auto &[名, 值文本] : 环境) 环境串.push_back(名 + "=" + 值文本);
  std::vector<char *> argv, envp;
  // argv and envp point into 命令 and 环境串, so neither may change before the fork.
  for (auto &a : 命令) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  for (auto &e : 环境串) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  pid_t 子 = fork();
  if (子 == 0) {
    // main ignores SIGPIPE, and an ignored signal stays ignored across execve, so the default is
    // put back here.
    signal(SIGPIPE, SIG_DFL);
    dup2(入[0], 0);
    dup2(出[1], 1);
    dup2(错[1], 2);
    // execve does not search PATH, so the first element must be a usable path; a failed start
    // shows up as status 126.
    execve(argv[0], argv.data(), envp.data());
    _exit(126);
  }
  close(入[0]);
  close(出[1]);
  close(错[1]);
  size_t 已写 = 0;
  if (输入.empty()) close(入[1]);
  进程结果 r{};
  // poll skips entries with a negative descriptor, which is how finished or unneeded pipes drop
  // out.
  struct pollfd 等[3] = {{出[0], POLLIN, 0}, {错[0], POLLIN, 0}, {输入.empty() ? -1 : 入[1], POLLOUT, 0}};
  int 开着 = 2;
  while (开着 > 0 || 等[2].fd >= 0) {
    if (poll(等, 3, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up also leads to read: leftover bytes come out first, then 0 marks the end.
      if (等[i].fd < 0 || !(等[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char 缓冲[65536];
      ssize_t n = read(等[i].fd, 缓冲, sizeof 缓冲);
      if (n <= 0) {
        close(等[i].fd);
        等[i].fd = -1;
        --开着;
      } else {
        (i == 0 ? r.标准输出 : r.标准错误).append(缓冲, static_cast<size_t>(n));
      }
    }
    if (等[2].fd >= 0 && (等[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(等[2].fd, 输入.data() + 已写, 输入.size() - 已写);
      if (n > 0) 已写 += static_cast<size_t>(n);
      // A failed write means the child no longer takes input, so feeding stops; after the last
      // byte, closing gives the child its end of file.
      if (n <= 0 || 已写 == 输入.size()) {
        close(等[2].fd);
        等[2].fd = -1;
      }
    }
  }
  int 状态;
  waitpid(子, &状态, 0);
  r.被信号终止 = WIFSIGNALED(状态);
  // For example, death by SIGKILL (9) gives 137; 被信号终止 tells this apart from an ordinary exit with
  // 137.
  r.状态 = r.被信号终止 ? 128 + WTERMSIG(状态) : WEXITSTATUS(状态);
  return r;
}

进程结果 运行hysh(const std::vector<std::string> &命令, const std::map<std::string, std::string> &环境,
                  const std::string &输入) {
  std::vector<std::string> 全部{HYSH_PATH};
  全部.insert(全部.end(), 命令.begin(), 命令.end());
  return 运行程序(全部, 环境, 输入);
}

// main 开头记下的本程序绝对路径（不依赖 /proc，macOS 上也能用）。
static std::string 本程序路径;

std::string 测试程序路径() { return 本程序路径; }

int main(int argc, char **argv) {
  char 路径[PATH_MAX];
  // If realpath fails, the recorded path stays empty.
  if (realpath(argv[0], 路径)) 本程序路径 = 路径;
  ::testing::InitGoogleTest(&argc, argv);
  // Writing to a child that has closed its input must return an error to 运行程序 instead of killing
  // the test process.
  signal(SIGPIPE, SIG_IGN);
  启动禾语库(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new 用例监听);
  return RUN_ALL_TESTS();
}
