// 从外面经伪终端驱动一个交互外壳（hysh、dash、bash、zsh、fish）：送键，读到屏幕上出现期望的结尾为止，
// 量时间与字节。括号粘贴模式的开关序列（ESC[?2004h、ESC[?2004l）在比对之前滤掉，别处的字节原样比对。
// 可以把外壳的标准错误接到管道上，由一个线程读回收跟踪行并记下每行两半到达的时刻（回收的停顿）。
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
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using 时刻 = std::chrono::steady_clock::time_point;
inline 时刻 现在() { return std::chrono::steady_clock::now(); }
inline double 秒数(时刻 起, 时刻 止) { return std::chrono::duration<double>(止 - 起).count(); }

// 等不到期望的输出：基准报错跳过，后面的基准照跑。
struct 伪终端超时 : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// 一次回收的跟踪：开始时的堆偏移、存活槽位、两半行到达的时刻。
struct 回收记录 {
  long long 次序 = 0, 开始偏移 = 0, 存活槽位 = -1;
  时刻 开始, 完成;
  double 停顿秒() const { return 秒数(开始, 完成); }
};

// Output gathers in 输出_ until a successful wait empties it, so each wait judges what has come
// since the previous one. That state has no lock and belongs to one calling thread; the trace
// thread shares 回收们_ with it, under 跟踪锁_.
class 伪终端外壳 {
 public:
  // 接跟踪：标准错误接到管道上由线程读（外壳据 0、1 两个描述符判断终端）。
  伪终端外壳(std::vector<std::string> 命令, const std::map<std::string, std::string> &环境, const std::string &目录,
            bool 接跟踪 = false) {
    主端_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (主端_ < 0 || grantpt(主端_) || unlockpt(主端_)) throw std::runtime_error("开不了伪终端");
    fcntl(主端_, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so that a full input queue gives 送 an EAGAIN and a chance to read, instead of
    // hanging it.
    fcntl(主端_, F_SETFL, fcntl(主端_, F_GETFL) | O_NONBLOCK);
    struct winsize 大小{};
    大小.ws_row = 50;
    大小.ws_col = 200;
    ioctl(主端_, TIOCSWINSZ, &大小);
    std::string 从端名 = ptsname(主端_);
    int 管[2] = {-1, -1};
    if (接跟踪 && pipe2(管, O_CLOEXEC) != 0) throw std::runtime_error("开不了跟踪管道");
    std::vector<std::string> 环境串;
    for (auto &[k, v] : 环境) 环境串.push_back(k + "=" + v);
    // The pointers are taken once the strings are all in place, since a growing vector could move
    // them. Doing this before fork keeps allocation out of the child, where a heap lock held by
    // another thread would never be released.
    std::vector<char *> argv, envp;
    for (auto &a : 命令) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : 环境串) envp.push_back(e.data());
    envp.push_back(nullptr);
    进程_ = fork();
    if (进程_ == 0) {
      // TIOCSCTTY works for a session leader without a terminal, so setsid has to come first.
      setsid();
      int 从端 = open(从端名.c_str(), O_RDWR);
      ioctl(从端, TIOCSCTTY, 0);
      dup2(从端, 0), dup2(从端, 1), dup2(接跟踪 ? 管[1] : 从端, 2);
      if (从端 > 2) close(从端);
      if (chdir(目录.c_str()) != 0) _exit(125);
      execve(argv[0], argv.data(), envp.data());
      _exit(126);
    }
    if (接跟踪) {
      // The parent's copy of the write end must go, or the reader would never see end of file and
      // the join in the destructor would hang.
      close(管[1]);
      跟踪端_ = 管[0];
      跟踪线程_ = std::thread([this] { 读跟踪(); });
    }
  }
  ~伪终端外壳() {
    kill(进程_, SIGKILL);
    waitpid(进程_, nullptr, 0);
    close(主端_);
    if (跟踪线程_.joinable()) 跟踪线程_.join();  // 进程死了管道写端就关了，线程读到文件尾
    if (跟踪端_ >= 0) close(跟踪端_);
  }
  伪终端外壳(const 伪终端外壳 &) = delete;
  伪终端外壳 &operator=(const 伪终端外壳 &) = delete;

  // 把字节全写进去；输入队列满时一边读输出一边等，免得两头都堵住。
  void 送(const std::string &字节) {
    auto 起 = 现在();
    for (size_t 已写 = 0; 已写 < 字节.size();) {
      ssize_t n = write(主端_, 字节.data() + 已写, 字节.size() - 已写);
      if (n > 0) {
        已写 += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) throw 伪终端超时("伪终端写不进去");
      if (秒数(起, 现在()) > 限时秒) throw 伪终端超时("伪终端的输入队列一直满着");
      struct pollfd 等[1] = {{主端_, POLLIN | POLLOUT, 0}};
      poll(等, 1, 100);
      // Bytes read here stay in 输出_ for the wait that follows, so an early answer is not lost.
      if (等[0].revents & POLLIN) 读一次(0);
    }
  }
  // 一直读到这次送键以来的输出以 结尾 结束；给出读到的字节数。等不到就抛出，基准不该悄悄量错。
  size_t 等到结尾(const std::string &结尾) {
    // The test comes before the read, so output already taken in by 送 can satisfy it. One read
    // waits at most a second, so the 60-second limit is noticed soon after it passes.
    for (auto 起 = 现在(); !以之结尾(结尾);) {
      if (秒数(起, 现在()) > 限时秒) 超时("期望的结尾", 结尾);
      读一次(1000);
    }
    // This count is taken before filtering, so it includes the paste-mode switches.
    size_t n = 已读字节_;
    清空();
    return n;
  }
  // 一直读到这次送键以来的输出含有 片段（别的外壳在补全列表之后还会挪光标，结尾不定）。
  void 等到含有(const std::string &片段) {
    for (auto 起 = 现在(); 输出_.find(片段) == std::string::npos;) {
      if (秒数(起, 现在()) > 限时秒) 超时("期望的输出", 片段);
      读一次(1000);
    }
    清空();
  }
  // 输出含有 片段 之后再安静 毫秒：给出最后一个字节到达的时刻（结尾的字节随画法而变时，量到画完为止）。
  时刻 等到含有且安静(const std::string &片段, int 毫秒) {
    // The quiet spell is not part of the result: a last byte at 40 ms followed by 300 silent ms
    // gives 40. Silence before 片段 has appeared just means waiting on.
    for (auto 起 = 现在();;) {
      if (秒数(起, 现在()) > 限时秒) 超时("期望的输出", 片段);
      bool 有新字节 = 读一次(毫秒);
      if (!有新字节 && 输出_.find(片段) != std::string::npos) break;
    }
    时刻 末 = 末字节时刻_;
    清空();
    return 末;
  }
  // 读到 毫秒 内再没有输出为止，丢掉读到的。
  void 等到安静(int 毫秒) {
    while (读一次(毫秒)) {
    }
    清空();
  }
  // 送 键 并等到 结尾：给出所花的秒数。
  double 计时(const std::string &键, const std::string &结尾) {
    // Earlier output should already have been consumed by a wait, since leftovers are not cleared
    // here and could match 结尾 at once.
    auto 起 = 现在();
    送(键);
    等到结尾(结尾);
    return 秒数(起, 现在());
  }
  pid_t 进程() const { return 进程_; }
  // /proc 里的一项（KiB）：VmRSS 是常驻内存，VmHWM 是它的高水位。
  long 内存千字节(const char *项 = "VmRSS") const {
    FILE *f = std::fopen(("/proc/" + std::to_string(进程_) + "/status").c_str(), "r");
    if (!f) return -1;
    char 行[256];
    long kb = -1;
    std::string 格式 = std::string(项) + ": %ld";
    while (std::fgets(行, sizeof 行, f))
      if (std::sscanf(行, 格式.c_str(), &kb) == 1) break;
    std::fclose(f);
    return kb;
  }
  // 到此为止读到的回收跟踪（完成了的那些）。
  std::vector<回收记录> 回收们() {
    std::lock_guard<std::mutex> 锁(跟踪锁_);
    return 回收们_;
  }
  size_t 回收次数() {
    std::lock_guard<std::mutex> 锁(跟踪锁_);
    return 回收们_.size();
  }

  static constexpr double 限时秒 = 60;

 private:
  bool 以之结尾(const std::string &结尾) const {
    return 输出_.size() >= 结尾.size() && 输出_.compare(输出_.size() - 结尾.size(), 结尾.size(), 结尾) == 0;
  }
  [[noreturn]] void 超时(const char *等的, const std::string &期望) {
    std::string 尾 = 输出_.substr(输出_.size() > 300 ? 输出_.size() - 300 : 0);
    std::string 消息 = std::string("伪终端上等不到") + 等的 + "（" + std::to_string(输出_.size()) + " 字节）：期望 「" + 期望 +
                     "」，末尾 「" + 尾 + "」";
    throw 伪终端超时(消息);
  }
  void 清空() {
    输出_.clear();
    已读字节_ = 0;
    已滤到_ = 0;
  }
  // 读一次（最多等 毫秒）；读到字节就给 真。
  bool 读一次(int 毫秒) {
    struct pollfd 等{主端_, POLLIN, 0};
    if (poll(&等, 1, 毫秒) != 1) return false;
    char 块[65536];
    ssize_t n = read(主端_, 块, sizeof 块);
    // On Linux a master whose slave side is closed everywhere reports EIO, which lands in the
    // throw together with end of file. EAGAIN and EINTR count as nothing read.
    if (n <= 0) {
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) throw 伪终端超时("外壳关了伪终端（退出或崩溃）");
      return false;
    }
    末字节时刻_ = 现在();
    已读字节_ += static_cast<size_t>(n);
    输出_.append(块, static_cast<size_t>(n));
    滤掉粘贴模式();
    return true;
  }
  // 括号粘贴模式的开与关不算屏幕内容；跨两次读的半个序列留到下次再滤。
  void 滤掉粘贴模式() {
    static const std::string 开 = "\x1b[?2004h", 关 = "\x1b[?2004l";
    // Compacts in place: 读 scans and 写 marks where kept bytes go. "ab", the 8-byte switch and "c"
    // become "abc", with 写 ending at 3. Starting at 已滤到_ skips bytes that earlier calls have
    // settled.
    size_t 读 = 已滤到_, 写 = 已滤到_;
    while (读 < 输出_.size()) {
      if (输出_.compare(读, 开.size(), 开) == 0 || 输出_.compare(读, 关.size(), 关) == 0) {
        读 += 开.size();
        continue;
      }
      if (输出_[读] == '\x1b' && 输出_.size() - 读 < 开.size() &&
          (开.compare(0, 输出_.size() - 读, 输出_, 读) == 0 || 关.compare(0, 输出_.size() - 读, 输出_, 读) == 0))
        break;
      输出_[写++] = 输出_[读++];
    }
    size_t 留 = 输出_.size() - 读;
    std::memmove(输出_.data() + 写, 输出_.data() + 读, 留);
    输出_.resize(写 + 留);
    // 写 stops in front of an unfinished tail, so the next call looks at that tail again.
    已滤到_ = 写;
  }
  // 跟踪行的两半各自冲刷：「第 N 次垃圾回收，当前堆偏移 X。」在回收前，「垃圾回收完成：L 个存活槽位」在回收后。
  void 读跟踪() {
    std::string 缓冲;
    回收记录 当前;
    char 块[4096];
    for (;;) {
      ssize_t n = read(跟踪端_, 块, sizeof 块);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        return;
      }
      // Taken once per read, so two halves that arrive together get the same time and a pause of
      // 0.
      auto t = 现在();
      缓冲.append(块, static_cast<size_t>(n));
      for (;;) {
        static const std::string 头 = "第 ", 中 = " 次垃圾回收，当前堆偏移 ", 完 = "垃圾回收完成：", 槽 = " 个存活槽位";
        size_t 甲 = 缓冲.find(中), 乙 = 缓冲.find(完);
        // Whichever mark comes first in the buffer is handled first, which keeps starts paired
        // with their ends when several collections arrive in one read. An incomplete half breaks
        // out and waits for more bytes.
        if (甲 != std::string::npos && (乙 == std::string::npos || 甲 < 乙)) {
          size_t 句号 = 缓冲.find("。", 甲);
          size_t 起 = 缓冲.rfind(头, 甲);
          if (句号 == std::string::npos || 起 == std::string::npos) break;
          当前 = {};
          当前.次序 = std::atoll(缓冲.c_str() + 起 + 头.size());
          当前.开始偏移 = std::atoll(缓冲.c_str() + 甲 + 中.size());
          当前.开始 = t;
          缓冲.erase(0, 句号);
        } else if (乙 != std::string::npos) {
          size_t 槽位 = 缓冲.find(槽, 乙);
          if (槽位 == std::string::npos) break;
          当前.存活槽位 = std::atoll(缓冲.c_str() + 乙 + 完.size());
          当前.完成 = t;
          {
            std::lock_guard<std::mutex> 锁(跟踪锁_);
            回收们_.push_back(当前);
          }
          缓冲.erase(0, 槽位);
        } else {
          // Without a mark the buffer is cut to its last 256 bytes once it passes 4096. The tail
          // is kept because a mark may be split between two reads.
          if (缓冲.size() > 4096) 缓冲.erase(0, 缓冲.size() - 256);
          break;
        }
      }
    }
  }
  int 主端_ = -1, 跟踪端_ = -1;
  pid_t 进程_ = -1;
  std::string 输出_;
  size_t 已读字节_ = 0, 已滤到_ = 0;
  时刻 末字节时刻_;
  std::thread 跟踪线程_;
  std::mutex 跟踪锁_;
  std::vector<回收记录> 回收们_;
};

// 一组样本的中位数、最大值。
inline double 中位数(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With an even count this is the upper of the middle two: 1, 2, 3, 4 gives v[2] = 3. v is a
  // copy, so the caller's order survives the sort.
  return v[v.size() / 2];
}
inline double 最大值(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
