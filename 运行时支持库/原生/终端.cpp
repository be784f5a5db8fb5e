/*
 * Prints strings, reads standard input by line or by key, and moves the terminal between its
 * ordinary settings and raw mode. Line reads first restore the ordinary settings, so both ways of
 * reading can alternate in one process. The mode lives in file-level flags shared with the signal
 * handler, so entering raw mode from the ordinary one, and leaving it, run with the managed
 * signals blocked. A key read uses up the bytes left in 待读 before it touches descriptor 0. It also
 * waits on a pipe that the handler writes to, which lets a resize or a resume end the wait with a
 * redraw key.
 */
#include "终端.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "字符串.hpp"
#include "运行时栈.hpp"

// 每次打印都冲刷，所以全缓冲不会把字留在缓冲里；终端上默认的行缓冲却在串里最后一个 "\n" 处先写一次，
// 带候选窗口的一次重绘就成了两次写，终端那头醒两次。
void 定好标准输出缓冲() { std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16); }

// 字符串按 C 串写出：到第一个 NUL 为止。
值 禾语_打印行(值 文本) {
  std::printf("%s\n", 串字节(文本));
  std::fflush(stdout);
  return 元;
}

值 禾语_标准错误打印行(值 文本) {
  std::fprintf(stderr, "%s\n", 串字节(文本));
  std::fflush(stderr);
  return 元;
}

值 禾语_打印字符串(值 文本) {
  std::fputs(串字节(文本), stdout);
  std::fflush(stdout);
  return 元;
}

// 整个串（含其中的 NUL）写到标准输出并冲刷；写不出时给 (错误号, 系统的说法)，否则 (0, "")。
值 禾语_尝试打印(值 文本, 值 换行) {
  // Cleared first, so a failure that sets no errno is reported as EIO and not as some older error.
  errno = 0;
  bool 好 = std::fwrite(串字节(文本), 1, 串长度(文本), stdout) == 串长度(文本);
  if (好 && 取爻(换行)) 好 = std::fputc('\n', stdout) != EOF;
  // The flush stands left of &&, so it runs even after a failed write, and either failure makes
  // the result false.
  好 = std::fflush(stdout) == 0 && 好;
  int 错误号 = 好 ? 0 : errno ? errno : EIO;
  // The stream's error flag is sticky; clearing it lets the next print start afresh.
  std::clearerr(stdout);
  if (!错误号) return 元组(整数值(0), 新建堆串(0));
  const char *说法 = std::strerror(错误号);
  值 文字 = 新建堆串(说法, std::strlen(说法));
  return 元组(整数值(错误号), 文字);
}

void 标准输入改回阻塞() {
  int 标志 = fcntl(0, F_GETFL);
  if (标志 >= 0 && (标志 & O_NONBLOCK)) fcntl(0, F_SETFL, 标志 & ~O_NONBLOCK);
}

static 值 读取失败(调用处 处 = 调用处()) { return 元组(阴值, 新建堆串(0, {}, 处)); }

// 标准输入读不下去（不是输入结束）：报告并以状态 1 结束，不当作输入结束而以上个状态悄悄退出。
[[noreturn]] static void 读取出错而中止(int 错误号) {
  std::string 消息 = std::string("读取标准输入失败：") + std::strerror(错误号);
  报错并中止(消息.c_str());
}

// 从 stdin 读一行，去掉行尾（换行，再去掉它前面的一个回车）。行至多 上限 个字节，缓冲至多多留一格给
// 行尾的回车；更长的行其余的字节读掉丢弃、不存，内存不随它增长。被打断就接着读，别的错误报告后结束进程。
static 读行结果 读一行(uint64_t 上限, char *&行, size_t &长) {
  // Capacity doubles but stops at 上限 + 1: with a limit of 300 it goes 256, then 301.
  size_t 容量 = 0;
  bool 读到过 = false, 太长 = false;
  行 = nullptr;
  长 = 0;
  flockfile(stdin);
  for (;;) {
    errno = 0;
    int c = getc_unlocked(stdin);
    if (c == EOF) {
      // EOF without the error flag is the real end of input. An interrupted read also returns EOF,
      // but its flag must be cleared before reading can go on.
      if (!ferror(stdin)) break;
      if (errno != EINTR) 读取出错而中止(errno ? errno : EIO);
      clearerr(stdin);
      continue;
    }
    读到过 = true;
    if (c == '\n') break;
    if (太长) continue;
    // One byte beyond the limit is stored because it may be the carriage return. With a limit of
    // 3, "abc\r\n" stores four bytes and strips to three, while "abcd\n" stays at four and is
    // reported as 行太长.
    if (长 > 上限) {
      太长 = true;
      continue;
    }
    if (长 == 容量) {
      容量 = 容量 ? std::min<size_t>(2 * 容量, 上限 + 1) : std::min<size_t>(256, 上限 + 1);
      auto 新 = static_cast<char *>(std::realloc(行, 容量));
      if (!新) 报错并中止("读取标准输入行时无法分配内存");
      行 = 新;
    }
    行[长++] = static_cast<char>(c);
  }
  funlockfile(stdin);
  if (长 > 0 && 行[长 - 1] == '\r') --长;
  // An empty line also has length 0, so only 读到过 tells it from the end of input. A last line
  // without a newline still counts as a line.
  if (!读到过) return 输入已结束;
  return 太长 || 长 > 上限 ? 行太长 : 读到一行;
}

static 值 读行为值(uint64_t 上限, bool 给码, 调用处 处 = 调用处()) {
  恢复终端输入模式();
  标准输入改回阻塞();
  char *行;
  size_t 长;
  读行结果 r = 读一行(上限, 行, 长);
  // 行 is malloc memory, so a collection during this allocation cannot move it; it is freed only
  // after the copy.
  值 s = 新建堆串(r == 读到一行 && 行 ? 行 : "", r == 读到一行 ? 长 : 0, 处);
  std::free(行);
  if (给码) return 元组(整数值(r), s);
  if (r == 行太长) 报错并中止("字节串长度超过运行时上限");
  return 元组(爻值(r == 读到一行), s);
}

值 禾语_尝试读取标准输入行() { return 读行为值(串长上限, false); }

值 禾语_读取标准输入行(值 上限) { return 读行为值(static_cast<uint64_t>(取整数(上限)), true); }

值 禾语_标准输入是终端() { return 爻值(isatty(0) == 1); }
值 禾语_标准输出是终端() { return 爻值(isatty(1) == 1); }

// —— 原始输入模式 ——
// 暂离（编辑器读完了什么也不运行的一行）时原始设置先留着，到有人要用常规的终端时才恢复：
// 派生程序、按行读标准输入、死于信号、进程结束之前。下一个提示因此不必两次改设置，
// 重进时只丢掉其间打的字（与恢复、重进时的 TCSAFLUSH 一样）。

static struct termios 原终端设置;
// Kept so that the SIGCONT handling can put raw mode back without working the settings out again.
static struct termios 原始终端设置;
// 标准输入的设置是原始的（读键时与暂离时）；暂离：编辑器不读键，设置还留着。
static volatile sig_atomic_t 已进入原始输入模式, 暂离;

// 原始模式期间终端开着括号粘贴（标准输出是终端时）：粘贴的文字夹在 ESC[200~ 与 ESC[201~ 之间一次到来，
// 里面的换行不会当回车。离开原始模式的每条路（含信号处理）先关掉它。
static volatile sig_atomic_t 输出是终端, 开着括号粘贴;
// Uses write directly because the signal handler calls it too, and stdio must not be used there.
static void 写给终端(const char *字节) {
  [[maybe_unused]] ssize_t n = write(1, 字节, std::strlen(字节));
}
static void 开括号粘贴() {
  if (!输出是终端 || 开着括号粘贴) return;
  写给终端("\x1b[?2004h");
  开着括号粘贴 = 1;
}
static void 关括号粘贴() {
  if (开着括号粘贴) 写给终端("\x1b[?2004l");
  开着括号粘贴 = 0;
}

// —— 终端归属与会话开始时的设置 ——

bool 本进程组在前台() { return isatty(0) && tcgetpgrp(0) == getpgrp(); }

// 把终端的前台给进程组 组；这期间不理 SIGTTOU（否则后台的自己会被停下）。成功为真。
bool 交出终端(pid_t 组) {
  sigset_t 集, 原屏蔽;
  sigemptyset(&集);
  sigaddset(&集, SIGTTOU);
  sigprocmask(SIG_BLOCK, &集, &原屏蔽);
  bool 好 = tcsetpgrp(0, 组) == 0;
  sigprocmask(SIG_SETMASK, &原屏蔽, nullptr);
  return 好;
}

bool 收回终端() { return 交出终端(getpgrp()); }

static struct termios 会话终端设置;
static bool 已记下会话终端设置;

值 禾语_记下会话终端设置() {
  if (!已记下会话终端设置 && isatty(0) && tcgetattr(0, &会话终端设置) == 0) 已记下会话终端设置 = true;
  return 元;
}

void 前台程序结束后整理终端(bool 开始时在前台, bool 死于信号) {
  // Taking the terminal back comes first: the settings below are restored only while this group is
  // in the foreground.
  if (开始时在前台 && !本进程组在前台()) 收回终端();
  // 不在前台时不动设置（后台改设置会被 SIGTTOU 停下）。
  if (死于信号 && 已记下会话终端设置 && 本进程组在前台()) tcsetattr(0, TCSADRAIN, &会话终端设置);
}

// —— 致死信号与原始模式 ——
// 第一次进原始模式时装上，此后一直装着（每行进出原始模式不必几十次换处置）；处理函数按模式行事。
// 原来就忽略的信号不接管；派生的子进程由 posix_spawn 把接管的信号改回默认，执行程序也会。
// - 能接住的致死信号（SIGTERM、SIGHUP、SIGQUIT、SIGSEGV、SIGABRT、SIGUSR1 …）：原始模式里先恢复终端设置，
//   读键时还写出编辑器交代的收尾字节（擦掉候选窗口、换行）；都以默认动作死于同一信号，父进程看到的状态不变；
// - SIGTSTP：原始模式里先恢复终端设置；都以默认动作停下，继续后重新接管；原始模式由随后的 SIGCONT 恢复；
// - SIGCONT、SIGWINCH：终端列数作废重问；原始模式里还唤醒等按键的读取，让它交出重绘键。
// 进原始模式时本进程组在前台的，期间还不理 SIGTTIN：终端被别的进程组拿走时读按键得 EIO，收回后重读。
// （SIGTTIN 只在原始模式里忽略：子进程从原来的处置开始。）

static const int 所管信号[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGPIPE,
                               SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGTSTP, SIGCONT, SIGWINCH};
static bool 已装上信号处理;
static int 唤醒管道[2] = {-1, -1};
static volatile sig_atomic_t 列数已作废 = 1;
static volatile sig_atomic_t 停下后继续过;
static volatile sig_atomic_t 应在前台;
static struct sigaction 原读后台处置;
// 死于信号前写出的收尾字节（编辑器每次重绘前交代）。两份轮换：写好不用的那份再换过去，
// 处理函数看到的总是写完的一份，交代时不必屏蔽信号。
struct 收尾份 {
  char 字节[256];
  volatile sig_atomic_t 长度;
};
static 收尾份 收尾[2];
static volatile sig_atomic_t 当前收尾;
// 上一键多读到的字节（坏的首字节之后的那个、粘贴结束之后的），下一键先用它们；离开原始模式时丢掉。
static std::string 待读;

static sigset_t 所管信号集() {
  sigset_t 集;
  sigemptyset(&集);
  for (int 信号 : 所管信号) sigaddset(&集, 信号);
  return 集;
}

// 作用域内屏蔽所管信号：进出原始模式的几步之间，处理函数看不到一半的状态。
class 所管信号屏蔽 {
 public:
  所管信号屏蔽() {
    sigset_t 集 = 所管信号集();
    sigprocmask(SIG_BLOCK, &集, &原屏蔽);
  }
  // Puts back the earlier mask instead of unblocking, so a signal the caller had already blocked
  // stays blocked.
  ~所管信号屏蔽() { sigprocmask(SIG_SETMASK, &原屏蔽, nullptr); }
  所管信号屏蔽(const 所管信号屏蔽 &) = delete;
  所管信号屏蔽 &operator=(const 所管信号屏蔽 &) = delete;

 private:
  sigset_t 原屏蔽;
};

// 管道里可能有没取走的唤醒（读键的一轮先取了按键）：进原始模式时才需要清。
static volatile sig_atomic_t 有唤醒;

static void 唤醒按键读取() {
  有唤醒 = 1;
  char 字节 = 0;
  // The pipe does not block, so a full one cannot hang the handler; the lost byte does not matter,
  // since unread ones already wake the reader.
  [[maybe_unused]] ssize_t n = write(唤醒管道[1], &字节, 1);
}

static void 清掉唤醒() {
  // The flag goes down before the pipe is drained. A signal landing in between raises it again,
  // which at worst costs one needless drain; the other order could leave a byte in the pipe with
  // the flag down.
  有唤醒 = 0;
  char 丢弃[64];
  while (唤醒管道[0] >= 0 && read(唤醒管道[0], 丢弃, sizeof 丢弃) > 0) {
  }
}

static void 清空收尾() {
  收尾[0].长度 = 0;
  收尾[1].长度 = 0;
}

// 以默认动作接收 信号：终止信号就此结束进程，SIGTSTP 停下，继续后才返回。
static void 按默认动作接收(int 信号) {
  struct sigaction 默认{};
  默认.sa_handler = SIG_DFL;
  sigemptyset(&默认.sa_mask);
  sigaction(信号, &默认, nullptr);
  // The handler runs with this signal blocked, so the raise stays pending until the unblock below
  // delivers it under the default action.
  raise(信号);
  sigset_t 集;
  sigemptyset(&集);
  sigaddset(&集, 信号);
  sigprocmask(SIG_UNBLOCK, &集, nullptr);
}

static void 致死信号处理(int 信号);

static struct sigaction 接管处置() {
  struct sigaction 处置{};
  处置.sa_handler = 致死信号处理;
  // Every managed signal is blocked while the handler runs, so handlers never nest. A SIGCONT that
  // ends a stop therefore waits until the SIGTSTP handling has returned, and only then switches
  // raw mode back on.
  处置.sa_mask = 所管信号集();
  处置.sa_flags = SA_RESTART;
  return 处置;
}

static void 致死信号处理(int 信号) {
  // The handler may interrupt code that is about to read errno, so the value is put back at the
  // end.
  int 原错误号 = errno;
  bool 原始 = 已进入原始输入模式, 读键 = 原始 && !暂离;
  if (信号 == SIGCONT || 信号 == SIGWINCH) {
    if (原始 && 信号 == SIGCONT) {
      tcsetattr(0, TCSANOW, &原始终端设置);
      开括号粘贴();
    }
    列数已作废 = 1;
    if (读键) 唤醒按键读取();
  } else {
    if (原始) {
      tcsetattr(0, TCSANOW, &原终端设置);
      const 收尾份 &份 = 收尾[当前收尾];
      // SIGTSTP skips the closing bytes because the process will go on; they are meant for its
      // death.
      if (信号 != SIGTSTP && 读键 && 份.长度 > 0) {
        [[maybe_unused]] ssize_t n = write(1, 份.字节, static_cast<size_t>(份.长度));
      }
      关括号粘贴();
    }
    按默认动作接收(信号);
    // 只有 SIGTSTP 走到这里：已经继续了，重新接管下一次挂起。
    if (原始) 停下后继续过 = 1;
    struct sigaction 处置 = 接管处置();
    sigaction(信号, &处置, nullptr);
  }
  errno = 原错误号;
}

// 只做一次：唤醒管道与接管所管信号（原来忽略的不接管，SIGCONT、SIGWINCH 总接管）。
static void 装上信号处理() {
  if (已装上信号处理) return;
  已装上信号处理 = true;
  if (pipe(唤醒管道) == 0) {
    // Non-blocking reads let 清掉唤醒 stop once the pipe is empty, and close-on-exec keeps both ends
    // out of executed programs. If there is no pipe, both stay -1 and 等到唤醒 gives up at once.
    for (int 端 : 唤醒管道) {
      fcntl(端, F_SETFD, FD_CLOEXEC);
      fcntl(端, F_SETFL, O_NONBLOCK);
    }
  } else {
    唤醒管道[0] = 唤醒管道[1] = -1;
  }
  struct sigaction 处置 = 接管处置();
  for (int 信号 : 所管信号) {
    struct sigaction 原处置;
    sigaction(信号, nullptr, &原处置);
    // sa_handler means something only without SA_SIGINFO, so that flag is tested first.
    bool 原来忽略 = !(原处置.sa_flags & SA_SIGINFO) && 原处置.sa_handler == SIG_IGN;
    if (!原来忽略 || 信号 == SIGCONT || 信号 == SIGWINCH) sigaction(信号, &处置, nullptr);
  }
}

// 从常规进原始模式时（所管信号屏蔽着）：列数重问；在前台就不理 SIGTTIN。
static void 原始模式开始() {
  装上信号处理();
  列数已作废 = 1;
  // Remembered so that a later EIO can be told apart: only a process that began in the foreground
  // takes the terminal back.
  应在前台 = tcgetpgrp(0) == getpgrp();
  if (应在前台) {
    struct sigaction 忽略{};
    忽略.sa_handler = SIG_IGN;
    sigemptyset(&忽略.sa_mask);
    sigaction(SIGTTIN, &忽略, &原读后台处置);
  }
}

static void 原始模式结束() {
  if (应在前台) sigaction(SIGTTIN, &原读后台处置, nullptr);
  应在前台 = 0;
}

// 原始模式期间同时等按键与唤醒；唤醒先到（窗口变了、停下后继续）时清掉它并给真。
static bool 等到唤醒() {
  if (!已进入原始输入模式 || 唤醒管道[0] < 0) return false;
  struct pollfd 等[2] = {{0, POLLIN, 0}, {唤醒管道[0], POLLIN, 0}};
  // poll returns EINTR even under SA_RESTART, so it is repeated by hand; the handler's byte is
  // then already in the pipe.
  while (poll(等, 2, -1) < 0) {
    if (errno != EINTR) return false;
  }
  // When both are ready the wake wins, and the key stays unread in descriptor 0 for the next call.
  if (!(等[1].revents & POLLIN)) return false;
  清掉唤醒();
  return true;
}

// 标准输出所在终端的列数，问不到时为 0。原始模式期间（含暂离）记住，窗口变了才重问。
值 禾语_终端列数() {
  static int 记住的列数;
  if (!已进入原始输入模式 || 列数已作废) {
    // Lowered before the size is asked for: a resize arriving in between raises it again, and the
    // next call asks anew.
    列数已作废 = 0;
    struct winsize 大小;
    记住的列数 = ioctl(1, TIOCGWINSZ, &大小) == 0 ? 大小.ws_col : 0;
  }
  return 整数值(记住的列数);
}

值 禾语_设定终止收尾(值 字节) {
  收尾份 &份 = 收尾[1 - 当前收尾];
  uint64_t 长 = 串长度(字节);
  // Bytes that do not fit in 256 are registered as none, so a cut-off escape sequence is never
  // written.
  if (长 > sizeof 份.字节) 长 = 0;
  std::memcpy(份.字节, 串字节(字节), 长);
  份.长度 = static_cast<sig_atomic_t>(长);
  std::atomic_signal_fence(std::memory_order_release);
  当前收尾 = 1 - 当前收尾;
  return 元;
}

值 禾语_终端停下后继续过() {
  // Reading also clears the flag, so one stop is reported at most once.
  bool 过 = 停下后继续过;
  停下后继续过 = 0;
  return 爻值(过);
}

void 恢复终端输入模式() {
  // Makes repeated calls harmless, which matters because line reads, explicit exits and the atexit
  // hook all come here.
  if (!已进入原始输入模式) return;
  所管信号屏蔽 屏蔽;
  关括号粘贴();
  // TCSAFLUSH discards typed bytes that are still unread; 待读 is emptied next so that bytes already
  // taken are dropped alike.
  tcsetattr(0, TCSAFLUSH, &原终端设置);
  待读.clear();
  清空收尾();
  已进入原始输入模式 = 0;
  暂离 = 0;
  原始模式结束();
}

值 禾语_进入终端原始输入模式() {
  static bool 已登记退出恢复;
  if (已进入原始输入模式 && !暂离) return 阳值;
  if (有唤醒) 清掉唤醒();
  if (已进入原始输入模式) {
    // 暂离回来，设置还是原始的：只丢掉其间打的字。
    tcflush(0, TCIFLUSH);
    暂离 = 0;
    return 阳值;
  }
  struct termios 设置;
  if (tcgetattr(0, &设置) != 0) return 阴值;  // 不是终端时 ENOTTY
  // Reached only from the ordinary mode, so raw settings are never saved as the ones to restore.
  原终端设置 = 设置;
  设置.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
  // 输出后处理开着，打印的 "\n" 到终端成 CR LF；前一个程序关掉了（stty -opost）也重新打开。
  设置.c_oflag |= OPOST | ONLCR;
  设置.c_oflag &= ~static_cast<tcflag_t>(OCRNL);
  设置.c_cflag |= CS8;
  // Without ISIG, Ctrl-C arrives as byte 0x03, which the paste reader looks for; without ICANON,
  // bytes arrive before a line is finished.
  设置.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  设置.c_cc[VMIN] = 1;
  设置.c_cc[VTIME] = 0;
  // Blocked before the settings change, so no handler can find a raw terminal while the flag still
  // says ordinary.
  所管信号屏蔽 屏蔽;
  if (tcsetattr(0, TCSAFLUSH, &设置) != 0) return 阴值;
  原始终端设置 = 设置;
  已进入原始输入模式 = 1;
  输出是终端 = isatty(1);
  开括号粘贴();
  原始模式开始();
  if (!已登记退出恢复) {
    std::atexit(恢复终端输入模式);
    已登记退出恢复 = true;
  }
  return 阳值;
}

值 禾语_退出终端原始输入模式() {
  恢复终端输入模式();
  return 元;
}

值 禾语_暂离终端原始输入模式() {
  if (!已进入原始输入模式 || 暂离) return 元;
  清空收尾();
  待读.clear();
  暂离 = 1;
  return 元;
}

// —— 按键 ——

static constexpr int 按键上限 = 16;
static constexpr int 转义等待毫秒 = 5;
static constexpr std::string_view 粘贴开始 = "\x1B[200~", 粘贴结束 = "\x1B[201~";

// 读入 缓冲（先交待读的），被信号打断就重读；别的程序把标准输入留成非阻塞时改回阻塞再读；
// 本该在前台而终端被别的进程组拿走时（EIO）收回再读。
// 返回读到的字节数，文件尾为 0；读不下去时报告并结束进程。
static ssize_t 读取不怕打断(char *缓冲, size_t 字节数) {
  if (!待读.empty()) {
    size_t n = std::min(字节数, 待读.size());
    std::memcpy(缓冲, 待读.data(), n);
    待读.erase(0, n);
    return static_cast<ssize_t>(n);
  }
  for (;;) {
    ssize_t n = read(0, 缓冲, 字节数);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      标准输入改回阻塞();
      continue;
    }
    if (errno == EIO && 应在前台 && !本进程组在前台() && 收回终端()) continue;
    读取出错而中止(errno);
  }
}

// 毫秒 内有没有字节可读（待读的算有）。
static bool 等到字节(int 毫秒) {
  if (!待读.empty()) return true;
  struct pollfd 等{0, POLLIN, 0};
  int 就绪;
  do 就绪 = poll(&等, 1, 毫秒);
  while (就绪 < 0 && errno == EINTR);
  // A hang-up with nothing to read reports no POLLIN and counts as no byte.
  return 就绪 == 1 && (等.revents & POLLIN);
}

// 首字节之后还属于同一个 UTF-8 字符的字节数。
static int 后续字节数(unsigned char 首) { return static_cast<int>(首字节所示长度(首)) - 1; }

// 窗口变了、停下后继续时交出的键：Ctrl-L，编辑器不理它，照常重绘。
static constexpr char 重绘键 = 0x0C;

// 粘贴开始之后读到粘贴结束为止（已读到的 已有 先算进去），一秒没有字节也算结束；结束之后的字节留给下一键。
// 其中的 Ctrl-C 当即结束粘贴、交出 Ctrl-C（已经到了的粘贴余下部分一起丢掉）。否则交出的文字到第一个换行为止，
// 余下的丢掉并响铃（粘贴的换行从不运行命令，也不把两行接成一行），别的控制字符去掉。
// 字节边到边过一遍、不存下丢掉的：再长的粘贴内存也不涨，时间与长度成正比。
static constexpr int 粘贴等待毫秒 = 1000;
// 留下的文字至多这么多字节，再多的像换行之后的一样丢掉并响铃。
static constexpr size_t 粘贴留存上限 = 1 << 20;

namespace {
struct 粘贴读者 {
  std::string 文字;
  size_t 已对上 = 0;  // 结束标记对上了几个字节（可以跨两次读）
  bool 截断 = false, 中断 = false, 结束 = false;

  void 吃(std::string_view 块) {
    for (size_t i = 0; i < 块.size() && !结束; ++i) {
      char c = 块[i];
      // The marker may be split across reads, so matching advances byte by byte. For ESC [ 2 0 0,
      // four bytes match and the fifth fails: "[20" is kept as text, then "0", and the ESC is
      // dropped.
      if (c == 粘贴结束[已对上]) {
        if (++已对上 == 粘贴结束.size()) {
          结束 = true;
          待读.insert(0, 块.substr(i + 1));  // 待读里可能还有没读到的（接连两次粘贴）
        }
        continue;
      }
      收下对上的一截();
      // ESC occurs only at the start of the marker, so after a mismatch a new match can begin only
      // at this byte.
      已对上 = c == 粘贴结束[0] ? 1 : 0;
      if (!已对上) 收(c);
    }
  }

  // 对上的一截原来不是结束标记（后面的字节不符，或再也没有字节）：照文字收下（头一个是 ESC，去掉）。
  void 收下对上的一截() {
    for (size_t k = 1; k < 已对上; ++k) 收(粘贴结束[k]);
    已对上 = 0;
  }

  void 收(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    // Tested before the truncation check, so a Ctrl-C after the first newline still cancels the
    // whole paste.
    if (c == '\x03') 中断 = true;
    if (中断 || 截断) return;
    if (c == '\r' || c == '\n') {
      截断 = true;
    } else if (文字.size() == 粘贴留存上限) {
      截断 = true;
      去掉末尾不全的字();
    } else if (b >= 32 && b != 127) {
      文字 += c;
    }
  }

  void 去掉末尾不全的字() {
    size_t 首 = 文字.size();
    while (首 > 0 && (static_cast<unsigned char>(文字[首 - 1]) & 0xC0) == 0x80) --首;
    // A tail of E4 BD announces three bytes but holds two, so both go; a complete last character
    // stays.
    if (首 > 0 && 首字节所示长度(static_cast<unsigned char>(文字[首 - 1])) > 文字.size() - (首 - 1)) 文字.resize(首 - 1);
  }
};
}  // namespace

static std::string 读完粘贴(std::string_view 已有) {
  粘贴读者 读者;
  读者.吃(已有);
  char 块[4096];
  // Ctrl-C 之后只丢掉已经到了的，不再等。
  while (!读者.结束 && 等到字节(读者.中断 ? 0 : 粘贴等待毫秒)) {
    ssize_t n = 读取不怕打断(块, sizeof 块);
    if (n <= 0) break;
    读者.吃(std::string_view(块, static_cast<size_t>(n)));
  }
  // Input stopped in the middle of a possible end marker, so the matched part was text after all.
  if (!读者.结束) 读者.收下对上的一截();
  if (读者.中断) return "\x03";
  if (读者.截断) 写给终端("\a");
  return std::move(读者.文字);
}

值 禾语_终端还有按键() { return 爻值(等到字节(0)); }

值 禾语_读取终端按键() {
  // 没有字节等着、也没有唤醒：人还没按下一键，这时回收耽误不了哪一键。
  if (!有唤醒 && !等到字节(0)) 空闲时回收();
  // Skipped when 待读 holds bytes: poll cannot see them and would wait for a key that has already
  // come.
  if (待读.empty() && 等到唤醒()) return 元组(阳值, 新建堆串(&重绘键, 1));
  char 缓冲[按键上限];
  int 已有;
  for (;;) {
    if (读取不怕打断(缓冲, 1) <= 0) return 读取失败();
    已有 = 1;
    unsigned char 首 = static_cast<unsigned char>(缓冲[0]);
    if (首 == 0x1B) {
      // 五毫秒内接着到的都算这一键（方向键的转义序列一次到齐）。
      while (已有 < 按键上限 && 等到字节(转义等待毫秒)) {
        ssize_t n = 读取不怕打断(缓冲 + 已有, static_cast<size_t>(按键上限 - 已有));
        if (n < 1) break;
        已有 += static_cast<int>(n);
      }
      std::string_view 键(缓冲, static_cast<size_t>(已有));
      if (键.starts_with(粘贴开始)) {
        std::string 文字 = 读完粘贴(键.substr(粘贴开始.size()));
        值 s = 新建堆串(文字.data(), 文字.size());
        return 元组(阳值, s);
      }
      break;
    }
    // 后面跟的不是续字节时，坏的首字节到此为止、不算键，那个字节自成下一键。
    int 总数 = 1 + 后续字节数(首);
    bool 坏了 = false;
    while (已有 < 总数 && !坏了) {
      if (读取不怕打断(缓冲 + 已有, 1) <= 0) break;  // 截断的字符照样交出
      坏了 = (static_cast<unsigned char>(缓冲[已有]) & 0xC0) != 0x80;
      // For C3 41, the 41 is no continuation byte: it goes back to 待读, C3 is dropped, and the loop
      // starts again with "A".
      if (坏了) 待读.insert(0, 1, 缓冲[已有]);
      else ++已有;
    }
    if (!坏了) break;
  }
  值 s = 新建堆串(缓冲, static_cast<uint64_t>(已有));
  return 元组(阳值, s);
}
