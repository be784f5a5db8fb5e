/*
 * Runs child processes synchronously and looks up executables. Each run function creates a
 * 等待期间忽略中断 guard, passes it to 派生进程 with the wanted stream arrangement, waits, and turns the wait
 * status into a language value; the guard restores the signal handlers when the function returns.
 * The capturing run drains both pipes before waiting. The inheriting run also resumes a stopped
 * program, tidies the terminal and records the fatal signal. The signal settings from before the
 * shell took over are shared state, written once by 禾语_外壳忽略中断与退出 and consulted at each spawn.
 */
#include "子进程.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "终端.hpp"
#include "运行时栈.hpp"

extern char **environ;

namespace {
// 子进程的三条标准流怎么安排。
enum class 流安排 {
  截取,  // 入 /dev/null，出与错各进一条管道
  丢弃,  // 三条都接 /dev/null
  传递,  // 入 /dev/null，出与错沿用本进程的
  继承,  // 三条都沿用本进程的
};

struct 派生结果 {
  int 错误号;
  pid_t 子进程号;
  int 输出读端;
  int 错误读端;
};

void 关闭(int &描述符) {
  if (描述符 >= 0) close(描述符);
  // The reference is reset so that a second call does nothing; closing the same number twice could
  // hit an unrelated descriptor.
  描述符 = -1;
}

int 添加描述符标志(int 描述符, int 标志) {
  int 旧 = fcntl(描述符, F_GETFD);
  return 旧 < 0 || fcntl(描述符, F_SETFD, 旧 | 标志) < 0 ? errno : 0;
}

int 添加状态标志(int 描述符, int 标志) {
  int 旧 = fcntl(描述符, F_GETFL);
  return 旧 < 0 || fcntl(描述符, F_SETFL, 旧 | 标志) < 0 ? errno : 0;
}

// 两端都带执行时关闭，读端不阻塞。失败时两端都是 −1。
int 创建捕获管道(int 管道[2]) {
  if (pipe(管道) != 0) {
    管道[0] = 管道[1] = -1;
    return errno;
  }
  // Close-on-exec keeps copies of these ends out of other programs started meanwhile; a stray
  // write end would delay end of file.
  int e = 添加描述符标志(管道[0], FD_CLOEXEC);
  if (!e) e = 添加描述符标志(管道[1], FD_CLOEXEC);
  // Only the read end is non-blocking, since 排空 reads until EAGAIN; the child still gets an
  // ordinary blocking stdout.
  if (!e) e = 添加状态标志(管道[0], O_NONBLOCK);
  if (e) {
    关闭(管道[0]);
    关闭(管道[1]);
  }
  return e;
}

// 子进程的参数向量：程序、n 个参数、空指针；指向各串自己的字节（原生函数里不回收，串不会动）。
char **建参数向量(值 程序, 值 参数数组) {
  uint64_t n = 元组元素(参数数组, 1).载荷;
  // With n at most 2^61 - 3, (n + 2) * 8 stays below 2^64.
  if (n > (1ull << 61) - 3) 报错并中止("子进程参数过多");
  auto 向量 = static_cast<char **>(std::malloc((n + 2) * sizeof(char *)));
  if (!向量) 报错并中止("无法分配子进程参数数组");
  向量[0] = const_cast<char *>(串字节(程序));
  for (uint64_t i = 0; i < n; ++i) 向量[i + 1] = const_cast<char *>(串字节(元组元素(元组元素(参数数组, 0), i)));
  向量[n + 1] = nullptr;
  return 向量;
}

// 两个信号改成忽略，旧处置放进 旧中断、旧退出（可为空）。
void 忽略中断与退出(struct sigaction *旧中断, struct sigaction *旧退出) {
  struct sigaction 忽略{};
  忽略.sa_handler = SIG_IGN;
  sigemptyset(&忽略.sa_mask);
  sigaction(SIGINT, &忽略, 旧中断);
  sigaction(SIGQUIT, &忽略, 旧退出);
}

bool 是忽略(const struct sigaction &处置) { return 处置.sa_handler == SIG_IGN; }

// 交互外壳一直忽略这两个信号；接管之前它们是否被忽略，子进程照接管前的开始。
bool 外壳已接管, 接管前忽略中断, 接管前忽略退出;

// 等子进程期间本进程像 system() 那样忽略 SIGINT 与 SIGQUIT，终端上的 Ctrl-C 只结束子进程；
// 子进程从空的信号掩码和这两个信号本来的处置开始（本来就被忽略的仍忽略）。
class 等待期间忽略中断 {
 public:
  // Must be constructed before spawning and outlive the wait, because 设置派生属性 reads the saved
  // handlers.
  等待期间忽略中断() { 忽略中断与退出(&旧中断, &旧退出); }
  ~等待期间忽略中断() {
    sigaction(SIGINT, &旧中断, nullptr);
    sigaction(SIGQUIT, &旧退出, nullptr);
  }
  等待期间忽略中断(const 等待期间忽略中断 &) = delete;
  等待期间忽略中断 &operator=(const 等待期间忽略中断 &) = delete;

  // 填好派生属性；失败时返回错误号。
  int 设置派生属性(posix_spawnattr_t *属性) const {
    sigset_t 默认集, 空集;
    sigemptyset(&默认集);
    sigemptyset(&空集);
    // After takeover 旧中断 is merely the shell's own ignore, so the recorded state decides. An
    // ignored signal left out of 默认集 stays ignored across exec.
    if (!(外壳已接管 ? 接管前忽略中断 : 是忽略(旧中断))) sigaddset(&默认集, SIGINT);
    if (!(外壳已接管 ? 接管前忽略退出 : 是忽略(旧退出))) sigaddset(&默认集, SIGQUIT);
    int e = posix_spawnattr_setsigdefault(属性, &默认集);
    if (!e) e = posix_spawnattr_setsigmask(属性, &空集);
    if (!e) e = posix_spawnattr_setflags(属性, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    return e;
  }

 private:
  struct sigaction 旧中断 {}, 旧退出{};
};

// 按安排写文件动作；第一个失败的动作的错误号，成功为 0。
int 准备文件动作(posix_spawn_file_actions_t *动作, 流安排 安排, const int 输出[2], const int 错误[2]) {
  int e = 0;
  auto 做 = [&](int r) {
    // Later actions are still added after a failure, but the first error number is the one kept.
    if (!e) e = r;
  };
  if (安排 != 流安排::继承) 做(posix_spawn_file_actions_addopen(动作, 0, "/dev/null", O_RDONLY, 0));
  if (安排 == 流安排::丢弃) {
    做(posix_spawn_file_actions_addopen(动作, 1, "/dev/null", O_WRONLY, 0));
    做(posix_spawn_file_actions_addopen(动作, 2, "/dev/null", O_WRONLY, 0));
  }
  if (安排 == 流安排::截取) {
    做(posix_spawn_file_actions_adddup2(动作, 输出[1], 1));
    做(posix_spawn_file_actions_addclose(动作, 输出[0]));
    // When the pipe end already is descriptor 1, closing it would take away the child's output.
    if (输出[1] != 1) 做(posix_spawn_file_actions_addclose(动作, 输出[1]));
    做(posix_spawn_file_actions_adddup2(动作, 错误[1], 2));
    做(posix_spawn_file_actions_addclose(动作, 错误[0]));
    if (错误[1] != 2) 做(posix_spawn_file_actions_addclose(动作, 错误[1]));
  }
  return e;
}

// 派生子进程。捕获时先建出、错两条管道，父进程这边随后关掉写端；派生失败连读端一起关。
派生结果 派生进程(值 程序, 值 参数数组, 流安排 安排, const 等待期间忽略中断 &信号) {
  恢复终端输入模式();  // 程序从常规的终端开始
  派生结果 r{0, -1, -1, -1};
  char **向量 = 建参数向量(程序, 参数数组);
  int 输出[2] = {-1, -1}, 错误[2] = {-1, -1};
  if (安排 == 流安排::截取) {
    r.错误号 = 创建捕获管道(输出);
    if (!r.错误号) {
      r.错误号 = 创建捕获管道(错误);
      if (r.错误号) {
        关闭(输出[0]);
        关闭(输出[1]);
      }
    }
  }
  if (!r.错误号) {
    posix_spawn_file_actions_t 动作;
    posix_spawnattr_t 属性;
    r.错误号 = posix_spawn_file_actions_init(&动作);
    if (!r.错误号) {
      r.错误号 = posix_spawnattr_init(&属性);
      if (!r.错误号) {
        r.错误号 = 准备文件动作(&动作, 安排, 输出, 错误);
        if (!r.错误号) r.错误号 = 信号.设置派生属性(&属性);
        // posix_spawnp returns the error number directly instead of setting errno.
        if (!r.错误号) r.错误号 = posix_spawnp(&r.子进程号, 向量[0], &动作, &属性, 向量, environ);
        posix_spawnattr_destroy(&属性);
      }
      posix_spawn_file_actions_destroy(&动作);
    }
    // The parent's write ends must go, otherwise 收集输出 would never see end of file.
    关闭(输出[1]);
    关闭(错误[1]);
    if (r.错误号) {
      关闭(输出[0]);
      关闭(错误[0]);
    }
  }
  r.输出读端 = 输出[0];
  r.错误读端 = 错误[0];
  std::free(向量);
  return r;
}

void 报告派生失败(值 程序, int 错误号) {
  std::fprintf(stderr, "派生子进程失败： %s: %s\n", 串字节(程序), std::strerror(错误号));
}

void 报告等待失败(int 错误号) { std::fprintf(stderr, "等待子进程失败： %s\n", std::strerror(错误号)); }

// 等子进程结束，被打断就再等；成功为 0。
int 等待子进程(pid_t 子进程号, int &状态) {
  while (waitpid(子进程号, &状态, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// 正常退出得退出码，被信号终止得 128 加信号号，停止得 1。
int64_t 退出状态整数(int 状态) {
  if (WIFEXITED(状态)) return WEXITSTATUS(状态);
  // Death by signal 9 gives 137.
  if (WIFSIGNALED(状态)) return 128 + WTERMSIG(状态);
  return 1;
}

bool 正常退出且为零(int 状态) { return WIFEXITED(状态) && WEXITSTATUS(状态) == 0; }

// —— 捕获输出 ——

// 可增长的输出缓冲：起初一个字节（NUL），容量倍增到放得下全部数据加一个 NUL。
struct 输出缓冲 {
  char *数据;
  size_t 长度;
  size_t 容量;
};

void 建输出缓冲(输出缓冲 &缓冲) {
  缓冲 = {static_cast<char *>(std::malloc(1)), 0, 1};
  if (!缓冲.数据) 报错并中止("无法分配子进程输出缓冲区");
  缓冲.数据[0] = '\0';
}

// 追加 n 个字节；长度溢出或无法扩展时为 ENOMEM。
int 追加(输出缓冲 &缓冲, const char *字节, size_t n) {
  // Written as a subtraction so that the check itself cannot overflow; the 1 is the closing NUL.
  if (n > SIZE_MAX - 1 - 缓冲.长度) return ENOMEM;
  size_t 需要 = 缓冲.长度 + n + 1;
  size_t 容量 = 缓冲.容量;
  // Appending 5 bytes to the initial buffer needs 6, so the capacity goes 1, 2, 4, 8.
  while (容量 < 需要) {
    if (容量 > SIZE_MAX / 2) return ENOMEM;
    容量 *= 2;
  }
  if (容量 != 缓冲.容量) {
    auto 新 = static_cast<char *>(std::realloc(缓冲.数据, 容量));
    // After a failed realloc the old block is still valid and stays in 缓冲 for the caller to free.
    if (!新) return ENOMEM;
    缓冲.数据 = 新;
    缓冲.容量 = 容量;
  }
  std::memcpy(缓冲.数据 + 缓冲.长度, 字节, n);
  缓冲.长度 += n;
  缓冲.数据[缓冲.长度] = '\0';
  return 0;
}

constexpr size_t 读取块大小 = 16384;

// 把描述符读到会阻塞为止；读到文件尾就关掉它。出错时返回错误号。
int 排空(int &描述符, 输出缓冲 &缓冲) {
  char 块[读取块大小];
  for (;;) {
    ssize_t n = read(描述符, 块, sizeof 块);
    if (n > 0) {
      if (int e = 追加(缓冲, 块, static_cast<size_t>(n))) return e;
    } else if (n == 0) {
      // Sets the caller's slot to -1, which is how 收集输出 learns that this stream has ended.
      关闭(描述符);
      return 0;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return 0;
    } else if (errno != EINTR) {
      return errno;
    }
  }
}

// 一个 poll 循环同时排空两条管道，子进程写满其中一条也不会僵住。
int 收集输出(int 描述符[2], 输出缓冲 缓冲[2]) {
  int 错误号 = 0;
  while (!错误号 && (描述符[0] >= 0 || 描述符[1] >= 0)) {
    // poll skips negative descriptors, so a finished stream can keep its place in the array.
    struct pollfd 等[2] = {{描述符[0], POLLIN, 0}, {描述符[1], POLLIN, 0}};
    if (poll(等, 2, -1) < 0) {
      if (errno != EINTR) 错误号 = errno;
      continue;
    }
    for (int i = 0; i < 2 && !错误号; ++i) {
      // A hang-up without data also leads to 排空, whose read then finds end of file.
      if (描述符[i] < 0 || !等[i].revents) continue;
      if (等[i].revents & POLLNVAL) 错误号 = EBADF;
      else 错误号 = 排空(描述符[i], 缓冲[i]);
    }
  }
  // After an error these may still be open; closing them keeps the child from blocking on a full
  // pipe while it is waited for.
  关闭(描述符[0]);
  关闭(描述符[1]);
  return 错误号;
}
}  // namespace

值 禾语_同步运行子进程并获取输出(值 程序, 值 参数数组) {
  等待期间忽略中断 信号;
  派生结果 r = 派生进程(程序, 参数数组, 流安排::截取, 信号);
  if (r.错误号) {
    报告派生失败(程序, r.错误号);
    报错并中止("派生子进程失败");
  }
  输出缓冲 缓冲[2];
  建输出缓冲(缓冲[0]);
  建输出缓冲(缓冲[1]);
  int 描述符[2] = {r.输出读端, r.错误读端};
  int 读写错误 = 收集输出(描述符, 缓冲);
  int 状态 = 0;
  // Waiting comes after draining, since a child blocked on a full pipe would never exit. It runs
  // even after a read error so that the child is reaped.
  int 等待错误 = 等待子进程(r.子进程号, 状态);
  if (读写错误 || 等待错误) {
    std::fprintf(stderr, "子进程输入输出失败： %s\n", std::strerror(读写错误 ? 读写错误 : 等待错误));
    std::free(缓冲[0].数据);
    std::free(缓冲[1].数据);
    报错并中止("子进程执行失败");
  }
  for (auto &b : 缓冲) {
    if (b.长度 > 串长上限) 报错并中止("字节串长度超过运行时上限");
  }
  // 两个串和三元组一次备齐，中间不回收。
  禾语_请求堆空间(堆串槽位数(缓冲[0].长度 + 1) + 堆串槽位数(缓冲[1].长度 + 1) + 3);
  值 输出 = 在已备空间建堆串(缓冲[0].数据, 缓冲[0].长度);
  值 错误 = 在已备空间建堆串(缓冲[1].数据, 缓冲[1].长度);
  std::free(缓冲[0].数据);
  std::free(缓冲[1].数据);
  return 元组(爻值(正常退出且为零(状态)), 输出, 错误);
}

值 禾语_同步运行子进程(值 程序, 值 参数数组) {
  等待期间忽略中断 信号;
  派生结果 r = 派生进程(程序, 参数数组, 流安排::丢弃, 信号);
  if (r.错误号) {
    报告派生失败(程序, r.错误号);
    return 阴值;
  }
  int 状态 = 0;
  if (int e = 等待子进程(r.子进程号, 状态)) {
    报告等待失败(e);
    return 阴值;
  }
  return 爻值(正常退出且为零(状态));
}

值 禾语_同步运行子进程并传递输出(值 程序, 值 参数数组) {
  等待期间忽略中断 信号;
  派生结果 r = 派生进程(程序, 参数数组, 流安排::传递, 信号);
  if (r.错误号) {
    报告派生失败(程序, r.错误号);
    return 整数值(r.错误号);
  }
  int 状态 = 0;
  if (int e = 等待子进程(r.子进程号, 状态)) {
    报告等待失败(e);
    return 整数值(e);
  }
  return 整数值(退出状态整数(状态));
}

// 最近一个继承标准流的子进程的致死信号（正常退出为 0）：外壳据此区分 Ctrl-C 与退出码 130。
static int 上个子进程致死信号 = 0;

值 禾语_上个子进程致死信号() { return 整数值(上个子进程致死信号); }

值 禾语_外壳忽略中断与退出() {
  // A second call would find the shell's own ignore and record it as the earlier state.
  if (外壳已接管) return 元;
  struct sigaction 中断, 退出;
  忽略中断与退出(&中断, &退出);
  接管前忽略中断 = 是忽略(中断);
  接管前忽略退出 = 是忽略(退出);
  外壳已接管 = true;
  return 元;
}

// 外壳没有作业控制，停下的前台程序没人会让它继续：马上让它继续，说一行。先把终端的前台给它所在的组
// （它另立了组就是那个组），像它运行时那样；它另立了组就给整个组 SIGCONT。
static void 让停下的程序继续(pid_t 子进程号, bool 开始时在前台) {
  pid_t 组 = getpgid(子进程号);
  if (组 < 0) 组 = getpgrp();
  if (开始时在前台 && isatty(0) && tcgetpgrp(0) != 组) 交出终端(组);
  std::fputs("程序被停下了；hysh 没有作业控制，已让它继续运行\n", stderr);
  std::fflush(stderr);
  // A negative number signals the whole group. If the child shares the shell's group, only the
  // child is signalled.
  if (组 != getpgrp()) kill(-组, SIGCONT);
  else kill(子进程号, SIGCONT);
}

// 等前台程序结束，停下的让它继续。外壳自己也被同一个 Ctrl-Z 停下、又被继续过时（上面的作业控制外壳
// 继续了整个组），程序已经在运行：不再管它。成功为 0。
static int 等待前台程序(pid_t 子进程号, int &状态, bool 开始时在前台) {
  for (;;) {
    if (waitpid(子进程号, &状态, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (!WIFSTOPPED(状态)) return 0;
    int 之后;
    // Asks without blocking whether the child has moved on since the stop: 0 means no news, and a
    // child that has ended leaves its final status in 之后.
    pid_t r = waitpid(子进程号, &之后, WNOHANG | WCONTINUED);
    if (r == 子进程号 && WIFCONTINUED(之后)) continue;
    if (r == 子进程号) {
      状态 = 之后;
      return 0;
    }
    让停下的程序继续(子进程号, 开始时在前台);
  }
}

值 禾语_同步运行子进程并继承标准流(值 程序, 值 参数数组) {
  // Cleared first, so a failed spawn does not leave the previous program's signal behind.
  上个子进程致死信号 = 0;
  标准输入改回阻塞();
  // Asked before spawning, because the child may change the foreground group.
  bool 开始时在前台 = 本进程组在前台();
  等待期间忽略中断 信号;
  派生结果 r = 派生进程(程序, 参数数组, 流安排::继承, 信号);
  if (r.错误号) {
    报告派生失败(程序, r.错误号);
    // 127 is the status shells use for a command that could not be found.
    return 整数值(127);
  }
  int 状态 = 0;
  int e = 等待前台程序(r.子进程号, 状态, 开始时在前台);
  // 程序可能把终端的前台给了自己的进程组、或死在原始模式里：收回前台，放回终端设置。
  前台程序结束后整理终端(开始时在前台, !e && WIFSIGNALED(状态));
  if (e) {
    报告等待失败(e);
    return 整数值(1);
  }
  上个子进程致死信号 = WIFSIGNALED(状态) ? WTERMSIG(状态) : 0;
  return 整数值(退出状态整数(状态));
}

// —— 查找可执行程序 ——

// 普通文件且本进程可执行；文件夹和其他类型一概不算。
static bool 可执行(const char *路径) {
  struct stat 状态;
  return stat(路径, &状态) == 0 && S_ISREG(状态.st_mode) && access(路径, X_OK) == 0;
}

值 禾语_路径可执行(值 路径) { return 爻值(可执行(串字节(路径))); }

// 不跟随链接先看条目本身：链接 3（指向的东西随时会变），文件夹 2，可执行的普通文件 1，别的 0。
值 禾语_路径类别(值 路径) {
  struct stat 状态;
  if (lstat(串字节(路径), &状态) != 0) return 整数值(0);
  if (S_ISLNK(状态.st_mode)) return 整数值(3);
  if (S_ISDIR(状态.st_mode)) return 整数值(2);
  return 整数值(可执行(串字节(路径)) ? 1 : 0);
}

static 值 找到(值 路径) { return 元组(阳值, 路径); }
static 值 没找到() { return 元组(阴值, 新建堆串(0)); }

// 试 目录 + "/" + 名称；可执行就做成堆串放进 路径。
static bool 试候选(const char *目录, size_t 目录长, const char *名称, size_t 名称长, 值 &路径) {
  // The 2 covers the slash and the NUL.
  if (目录长 > SIZE_MAX - 2 - 名称长) return false;  // 长度溢出的条目跳过
  size_t 长 = 目录长 + 1 + 名称长;
  auto 候选 = static_cast<char *>(std::malloc(长 + 1));
  if (!候选) 报错并中止("查找可执行程序时无法分配内存");
  std::memcpy(候选, 目录, 目录长);
  候选[目录长] = '/';
  std::memcpy(候选 + 目录长 + 1, 名称, 名称长);
  候选[长] = '\0';
  bool 是 = 可执行(候选);
  if (是) 路径 = 新建堆串(候选, 长);
  std::free(候选);
  return 是;
}

值 禾语_查找可执行程序(值 名称) {
  const char *名 = 串字节(名称);
  size_t 名长 = std::strlen(名);
  if (std::strchr(名, '/')) {
    if (!可执行(名)) return 没找到();
    值 副本 = 新建堆串(名长, {&名称});
    // The allocation may have moved 名称, so its bytes are fetched again instead of using 名.
    std::memcpy(可写字节(副本), 串字节(名称), 名长);
    return 找到(副本);
  }
  // 先 PATH、后 "./"：当前目录里的同名文件（下载来的 ls、git）顶替不了系统的程序，只有没有同名的才在本地找。
  值 路径;
  const char *搜索路径 = std::getenv("PATH");
  if (!搜索路径) 搜索路径 = "/usr/local/bin:/usr/bin:/bin";
  for (const char *条目 = 搜索路径;;) {
    // For /a::/b the pieces are /a, an empty one and /b, tried in that order.
    const char *尾 = std::strchr(条目, ':');
    size_t 长 = 尾 ? static_cast<size_t>(尾 - 条目) : std::strlen(条目);
    // 空条目代表当前目录。
    bool 是 = 长 ? 试候选(条目, 长, 名, 名长, 路径) : 试候选(".", 1, 名, 名长, 路径);
    if (是) return 找到(路径);
    if (!尾) break;
    条目 = 尾 + 1;
  }
  if (试候选(".", 1, 名, 名长, 路径)) return 找到(路径);
  return 没找到();
}
