#include "终端.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "杂项.hpp"
#include "运行时支持库/禾语函数.hpp"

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

static 值 读取失败() { return 元组(阴值, 新建堆串(0)); }

值 禾语_尝试读取标准输入行() {
  char *行 = nullptr;
  size_t 容量 = 0;
  errno = 0;
  ssize_t n = getline(&行, &容量, stdin);
  if (n < 0) {
    std::free(行);
    return 读取失败();
  }
  if (n > 0 && 行[n - 1] == '\n') --n;
  if (n > 0 && 行[n - 1] == '\r') --n;
  值 s = 新建堆串(行, static_cast<uint64_t>(n));
  std::free(行);
  return 元组(阳值, s);
}

值 禾语_标准输入是终端() { return 爻值(isatty(0) == 1); }
值 禾语_标准输出是终端() { return 爻值(isatty(1) == 1); }

// —— 原始输入模式 ——

static struct termios 原终端设置;
static bool 已进入原始输入模式;

static void 恢复终端输入模式() {
  if (!已进入原始输入模式) return;
  tcsetattr(0, TCSAFLUSH, &原终端设置);
  已进入原始输入模式 = false;
}

值 禾语_进入终端原始输入模式() {
  static bool 已登记退出恢复;
  if (已进入原始输入模式) return 阳值;
  struct termios 设置;
  if (!isatty(0) || tcgetattr(0, &设置) != 0) return 阴值;
  原终端设置 = 设置;
  // 输出后处理保持开启，打印的 "\n" 仍到终端成 CR LF。
  设置.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  设置.c_cflag |= CS8;
  设置.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  设置.c_cc[VMIN] = 1;
  设置.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSAFLUSH, &设置) != 0) return 阴值;
  已进入原始输入模式 = true;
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

// —— 按键 ——

static constexpr int 按键上限 = 16;
static constexpr int 转义等待毫秒 = 5;

// 读入 缓冲，被信号打断就重读；返回读到的字节数，文件尾或出错为 0 或负数。
static ssize_t 读取不怕打断(char *缓冲, size_t 字节数) {
  ssize_t n;
  do n = read(0, 缓冲, 字节数);
  while (n < 0 && errno == EINTR);
  return n;
}

// 首字节之后还属于同一个 UTF-8 字符的字节数。
static int 后续字节数(unsigned char 首) {
  if (首 >= 0xC0 && 首 <= 0xDF) return 1;
  if (首 >= 0xE0 && 首 <= 0xEF) return 2;
  if (首 >= 0xF0 && 首 <= 0xF7) return 3;
  return 0;
}

值 禾语_读取终端按键() {
  char 缓冲[按键上限];
  if (读取不怕打断(缓冲, 1) <= 0) return 读取失败();
  int 已有 = 1;
  unsigned char 首 = static_cast<unsigned char>(缓冲[0]);
  if (首 == 0x1B) {
    // 五毫秒内接着到的都算这一键（方向键的转义序列一次到齐）。
    while (已有 < 按键上限) {
      struct pollfd 等{0, POLLIN, 0};
      int 就绪;
      do 就绪 = poll(&等, 1, 转义等待毫秒);
      while (就绪 < 0 && errno == EINTR);
      if (就绪 < 1 || !(等.revents & POLLIN)) break;
      ssize_t n = 读取不怕打断(缓冲 + 已有, static_cast<size_t>(按键上限 - 已有));
      if (n < 1) break;
      已有 += static_cast<int>(n);
    }
  } else {
    int 总数 = 1 + 后续字节数(首);
    while (已有 < 总数) {
      ssize_t n = 读取不怕打断(缓冲 + 已有, static_cast<size_t>(总数 - 已有));
      if (n <= 0) break;  // 截断的字符照样交出
      已有 += static_cast<int>(n);
    }
  }
  值 s = 新建堆串(缓冲, static_cast<uint64_t>(已有));
  return 元组(阳值, s);
}
