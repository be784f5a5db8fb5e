// 在定了大小的伪终端上运行真的 hysh，一键一键地送，逐段核对它写给终端的字节。
// 中间隔一个小「作业控制外壳」进程：它是会话首进程、拿着控制终端，hysh 在自己的前台进程组里，
// 所以 SIGTSTP 能让 hysh 真的停下（孤儿进程组收不到停止信号），停下与继续都经管道报给测试。
// 像真的外壳一样，hysh 停下时它在终端上另起一行写「停下消息」。
// 也可以不要这个中间进程，让 hysh 自己当会话首进程（终端窗口、tmux 窗格里的外壳就是这样）。
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "测试/测试辅助.hpp"
#include "测试/禾语终端/交互编辑/终端屏幕.hpp"

// All output read from the master side is appended to 全部_, and 已读_ marks how much has been
// checked. 期望输出 and 跳过到 move that mark forward, while 屏幕 replays everything from the start without
// touching it. 状态_ is filled once hysh has ended and been reaped, and the destructor relies on it
// to decide whether to kill.
class 伪终端会话 {
 public:
  static constexpr char 停下消息[] = "\n已停下\n";
  // 忽略的信号：hysh 启动时就忽略它们（像被 nohup 启动那样）。
  伪终端会话(int 行数, int 列数, const std::map<std::string, std::string> &环境, const std::string &目录,
             const std::vector<int> &忽略的信号 = {}, bool 会话首进程 = false)
      : 行数_(行数), 列数_(列数), 会话首进程_(会话首进程) {
    主端_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (主端_ < 0 || grantpt(主端_) || unlockpt(主端_)) std::abort();
    fcntl(主端_, F_SETFD, FD_CLOEXEC);
    // The size is set before the fork, so hysh finds it on its first look.
    改大小(行数, 列数);
    std::string 从端名 = ptsname(主端_);
    // The test keeps its own slave descriptor, so settings can still be read after hysh has
    // exited.
    从端_ = open(从端名.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    int 报告[2];
    if (从端_ < 0 || pipe(报告) != 0) std::abort();
    std::vector<std::string> 环境串;
    for (auto &[k, v] : 环境) 环境串.push_back(k + "=" + v);
    std::vector<char *> envp;
    for (auto &e : 环境串) envp.push_back(e.data());
    envp.push_back(nullptr);
    初始设置_ = 终端设置();
    auto 启动外壳 = [&](int 从端) {
      // Ignored signals survive execve, and the middle process ignores SIGTTOU, so the default is
      // restored before hysh starts.
      signal(SIGTTOU, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);  // 测试进程忽略它，外壳及其子程序不该继承
      for (int 信号 : 忽略的信号) signal(信号, SIG_IGN);
      struct rlimit 不留核心{0, 0};
      setrlimit(RLIMIT_CORE, &不留核心);
      dup2(从端, 0), dup2(从端, 1), dup2(从端, 2);
      if (chdir(目录.c_str()) != 0) _exit(125);
      char *argv[] = {const_cast<char *>(HYSH_PATH), nullptr};
      execve(HYSH_PATH, argv, envp.data());
      _exit(126);
    };
    管理者_ = fork();
    if (管理者_ == 0) {
      close(报告[0]);
      // A process can take a controlling terminal only as a session leader without one, so this
      // must come before TIOCSCTTY.
      setsid();
      int 从端 = open(从端名.c_str(), O_RDWR);
      ioctl(从端, TIOCSCTTY, 0);
      if (会话首进程) {
        close(报告[1]);
        启动外壳(从端);
      }
      // Once hysh has the foreground, this process is in a background group; without ignoring
      // SIGTTOU, its own tcsetpgrp could stop it.
      signal(SIGTTOU, SIG_IGN);
      pid_t 外壳 = fork();
      if (外壳 == 0) {
        // Parent and child both set the group and the foreground, so it holds whichever of them
        // runs first.
        setpgid(0, 0);
        tcsetpgrp(从端, getpid());
        启动外壳(从端);
      }
      setpgid(外壳, 外壳);
      tcsetpgrp(从端, 外壳);
      // The pipe carries the pid first, then one byte per event, with the raw wait status after
      // 'E'. The constructor and 等事件 read in the same order.
      [[maybe_unused]] ssize_t n = write(报告[1], &外壳, sizeof 外壳);
      for (;;) {
        int 状态;
        if (waitpid(外壳, &状态, WUNTRACED | WCONTINUED) < 0) _exit(125);
        char 事件 = WIFSTOPPED(状态) ? 'S' : WIFCONTINUED(状态) ? 'C' : 'E';
        // The message goes to the terminal before the event is reported, so it is already written
        // when 等事件 returns 'S'. The size less one leaves out the closing null byte.
        if (事件 == 'S') n = write(从端, 停下消息, sizeof 停下消息 - 1);
        n = write(报告[1], &事件, 1);
        if (事件 == 'E') {
          n = write(报告[1], &状态, sizeof 状态);
          _exit(0);
        }
      }
    }
    close(报告[1]);
    报告_ = 报告[0];
    if (会话首进程) 外壳_ = 管理者_;
    else if (read(报告_, &外壳_, sizeof 外壳_) != sizeof 外壳_) std::abort();
  }
  ~伪终端会话() {
    if (!状态_) {
      // SIGKILL also ends a stopped process, so this works in the middle of a suspend test.
      kill(外壳_, SIGKILL);
      等结束();
    }
    close(主端_);
    close(从端_);
    close(报告_);
  }

  void 改大小(int 行数, int 列数) {
    struct winsize 大小{};
    大小.ws_row = static_cast<unsigned short>(行数);
    大小.ws_col = static_cast<unsigned short>(列数);
    ioctl(主端_, TIOCSWINSZ, &大小);
    行数_ = 行数, 列数_ = 列数;
  }
  void 送(const std::string &字节) {
    ASSERT_EQ(write(主端_, 字节.data(), 字节.size()), static_cast<ssize_t>(字节.size()));
  }
  // 读到接下来的输出以 期望 开头（程序写 "\n"，终端收到 "\r\n"）；不符时给出可读的对照。
  void 期望输出(const std::string &期望程序字节, const std::string &说明 = "") {
    std::string 期望 = 加回车(期望程序字节);
    // Waits for enough bytes, not for the right ones; a short output is compared after the wait
    // times out.
    读到([&] { return 未读().size() >= 期望.size(); });
    std::string 实际 = 未读().substr(0, std::max(期望.size(), std::min<size_t>(未读().size(), 期望.size() + 200)));
    EXPECT_EQ(可读字节(实际.substr(0, 期望.size())), 可读字节(期望)) << 说明;
    if (实际.substr(0, 期望.size()) != 期望) ADD_FAILURE() << "其后还有：" << 可读字节(实际.substr(期望.size()));
    // The mark advances even on a mismatch, limited to what has arrived, so later steps stay
    // aligned and one failure does not spoil all the rest.
    已读_ += std::min(期望.size(), 未读().size());
  }
  // 读到输出里出现 片段（程序写的字节），跳过它之前（含它）的一切。
  void 跳过到(const std::string &程序片段) {
    std::string 片段 = 加回车(程序片段);
    读到([&] { return 未读().find(片段) != std::string::npos; });
    size_t p = 未读().find(片段);
    ASSERT_NE(p, std::string::npos) << "没等到：" << 可读字节(片段) << "\n已有：" << 可读字节(未读());
    已读_ += p + 片段.size();
  }
  // 等 hysh 停下（'S'）、继续（'C'）或结束（'E'）；二十秒没等到给 0。
  char 等事件() {
    if (会话首进程_) {
      // 没有中间进程：直接等 hysh 结束。
      for (int i = 0; i < 2000; ++i) {
        int 状态;
        if (waitpid(外壳_, &状态, WNOHANG) == 外壳_) {
          状态_ = 状态;
          return 'E';
        }
        poll(nullptr, 0, 10);
      }
      return 0;
    }
    char 事件 = 0;
    struct pollfd 等{报告_, POLLIN, 0};
    if (poll(&等, 1, 20000) != 1 || read(报告_, &事件, 1) != 1) return 0;
    if (事件 == 'E') {
      int 状态;
      if (read(报告_, &状态, sizeof 状态) != sizeof 状态) std::abort();
      状态_ = 状态;
      // The middle process exits right after sending the status, so it is reaped here and leaves
      // no zombie.
      waitpid(管理者_, nullptr, 0);
    }
    return 事件;
  }
  // 等结束，给出 进程结果 式的状态：正常退出的码，或 128 + 信号。没等到结束是测试失败，给 −1。
  int 等结束() {
    // Stop and continue events are swallowed here; 0 means the wait timed out.
    while (!状态_ && 等事件() != 0) {
    }
    if (!状态_) {
      ADD_FAILURE() << "hysh 没有结束；已有输出：" << 可读字节(未读());
      return -1;
    }
    // The condition is never true, so this collects the last output until 50 ms pass in silence.
    读到([] { return false; }, 50);
    return WIFEXITED(*状态_) ? WEXITSTATUS(*状态_) : 128 + WTERMSIG(*状态_);
  }
  bool 被信号终止() const { return 状态_ && WIFSIGNALED(*状态_); }
  void 发信号(int 信号) { kill(外壳_, 信号); }
  pid_t 外壳进程号() const { return 外壳_; }
  // hysh 启动之前终端的设置。
  const struct termios &初始设置() const { return 初始设置_; }
  struct termios 终端设置() const {
    struct termios t;
    tcgetattr(从端_, &t);
    return t;
  }
  // 至今全部输出演成的一屏（用当时的大小）。
  std::vector<std::string> 屏幕() {
    读到([] { return false; }, 100);
    // The whole history is replayed at the current size, so output from before a resize is laid
    // out at the new width too.
    终端屏幕 屏(行数_, 列数_);
    屏.写(全部_);
    return 屏.全部行();
  }
  const std::string &全部输出() const { return 全部_; }
  std::string 未读() const { return 全部_.substr(已读_); }

 private:
  static std::string 加回车(const std::string &s) {
    std::string r;
    for (char c : s) {
      if (c == '\n') r += '\r';
      r += c;
    }
    return r;
  }
  // 读主端直到 够了() 或等了 毫秒 仍没有新字节。
  template <class 条件>
  void 读到(条件 够了, int 毫秒 = 5000) {
    char 块[4096];
    while (!够了()) {
      struct pollfd 等{主端_, POLLIN, 0};
      // The limit applies to each wait, not to the total: every new block starts it afresh.
      if (poll(&等, 1, 毫秒) != 1) return;
      ssize_t n = read(主端_, 块, sizeof 块);
      if (n <= 0) return;
      全部_.append(块, static_cast<size_t>(n));
    }
  }

  int 行数_, 列数_;
  int 主端_ = -1, 从端_ = -1, 报告_ = -1;
  pid_t 管理者_ = -1, 外壳_ = -1;
  std::optional<int> 状态_;  // hysh 结束了才有：waitpid 给的状态
  bool 会话首进程_;
  struct termios 初始设置_{};
  std::string 全部_;
  // Never exceeds the length of 全部_; otherwise substr in 未读 would throw.
  size_t 已读_ = 0;
};
