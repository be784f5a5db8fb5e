// 从外面经伪终端驱动一个交互外壳（hysh 或 dash）：送键，读到屏幕上出现期望的结尾为止，量时间与字节。
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class 伪终端外壳 {
 public:
  伪终端外壳(std::vector<std::string> 命令, const std::map<std::string, std::string> &环境, const std::string &目录) {
    主端_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (主端_ < 0 || grantpt(主端_) || unlockpt(主端_)) std::abort();
    fcntl(主端_, F_SETFD, FD_CLOEXEC);
    struct winsize 大小{};
    大小.ws_row = 50;
    大小.ws_col = 200;
    ioctl(主端_, TIOCSWINSZ, &大小);
    std::string 从端名 = ptsname(主端_);
    std::vector<std::string> 环境串;
    for (auto &[k, v] : 环境) 环境串.push_back(k + "=" + v);
    进程_ = fork();
    if (进程_ == 0) {
      setsid();
      int 从端 = open(从端名.c_str(), O_RDWR);
      ioctl(从端, TIOCSCTTY, 0);
      dup2(从端, 0), dup2(从端, 1), dup2(从端, 2);
      if (chdir(目录.c_str()) != 0) _exit(125);
      std::vector<char *> argv, envp;
      for (auto &a : 命令) argv.push_back(a.data());
      argv.push_back(nullptr);
      for (auto &e : 环境串) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(126);
    }
  }
  ~伪终端外壳() {
    kill(进程_, SIGKILL);
    waitpid(进程_, nullptr, 0);
    close(主端_);
  }
  伪终端外壳(const 伪终端外壳 &) = delete;
  伪终端外壳 &operator=(const 伪终端外壳 &) = delete;

  void 送(const std::string &字节) {
    for (size_t 已写 = 0; 已写 < 字节.size();) {
      // 输入队列满时一边读输出一边等，免得两头都堵住。
      ssize_t n = write(主端_, 字节.data() + 已写, std::min<size_t>(字节.size() - 已写, 1024));
      if (n > 0) 已写 += static_cast<size_t>(n);
      读一次(0);
    }
  }
  // 一直读到这次送键以来的输出以 结尾 结束；给出读到的字节数。超时即中止，基准不该悄悄量错。
  size_t 等到结尾(const std::string &结尾) {
    for (auto 起 = std::chrono::steady_clock::now();;) {
      if (输出_.size() >= 结尾.size() && 输出_.compare(输出_.size() - 结尾.size(), 结尾.size(), 结尾) == 0) break;
      if (std::chrono::steady_clock::now() - 起 > std::chrono::seconds(60)) {
        std::fprintf(stderr, "伪终端上等不到期望的结尾，已有 %zu 字节\n", 输出_.size());
        std::abort();
      }
      读一次(1000);
    }
    size_t n = 输出_.size();
    输出_.clear();
    return n;
  }
  // 一直读到这次送键以来的输出含有 片段（别的外壳的补全列表之后还会挪光标，结尾不定）。
  void 等到含有(const std::string &片段) {
    for (auto 起 = std::chrono::steady_clock::now(); 输出_.find(片段) == std::string::npos;) {
      if (std::chrono::steady_clock::now() - 起 > std::chrono::seconds(60)) {
        std::fprintf(stderr, "伪终端上等不到期望的输出，已有 %zu 字节\n", 输出_.size());
        std::fwrite(输出_.data(), 1, 输出_.size(), stderr);
        std::abort();
      }
      读一次(1000);
    }
    输出_.clear();
  }
  // 读到 毫秒 内再没有输出为止，丢掉读到的。
  void 等到安静(int 毫秒) {
    for (size_t 已有 = SIZE_MAX; 已有 != 输出_.size();) {
      已有 = 输出_.size();
      读一次(毫秒);
    }
    输出_.clear();
  }
  // 送 键 并等到 结尾：给出所花的秒数。
  double 计时(const std::string &键, const std::string &结尾) {
    auto 起 = std::chrono::steady_clock::now();
    送(键);
    等到结尾(结尾);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - 起).count();
  }
  pid_t 进程() const { return 进程_; }
  // 常驻内存（KiB），读 /proc。
  long 常驻千字节() const {
    FILE *f = std::fopen(("/proc/" + std::to_string(进程_) + "/status").c_str(), "r");
    if (!f) return -1;
    char 行[256];
    long kb = -1;
    while (std::fgets(行, sizeof 行, f))
      if (std::sscanf(行, "VmRSS: %ld", &kb) == 1) break;
    std::fclose(f);
    return kb;
  }

 private:
  void 读一次(int 毫秒) {
    struct pollfd 等{主端_, POLLIN, 0};
    if (poll(&等, 1, 毫秒) != 1) return;
    char 块[65536];
    ssize_t n = read(主端_, 块, sizeof 块);
    if (n > 0) 输出_.append(块, static_cast<size_t>(n));
  }
  int 主端_ = -1;
  pid_t 进程_ = -1;
  std::string 输出_;
};

// 一组样本的中位数。
inline double 中位数(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
