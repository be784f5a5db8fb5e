// 终端与标准流：伪终端下的原始模式与按键分组，管道上的读行，打印与冲刷。
#include "运行时支持库/原生/终端.hpp"

#include <poll.h>

#include <chrono>
#include <thread>

#include "测试/系统测试辅助.hpp"

namespace {
std::pair<bool, std::string> 读键() { return 爻与串(禾语_读取终端按键()); }

// 从 描述符 读到一次回收的跟踪行写完为止，至多等十秒。
void 等到回收跟踪(int 描述符) {
  std::string 读到;
  char 块[256];
  struct pollfd 等{描述符, POLLIN, 0};
  // The search covers the text gathered so far, because the words may arrive split over two reads.
  // The loop also ends after ten seconds without data.
  while (读到.find("垃圾回收完成") == std::string::npos && poll(&等, 1, 10000) == 1) {
    ssize_t n = read(描述符, 块, sizeof 块);
    if (n <= 0) return;
    读到.append(块, static_cast<size_t>(n));
  }
}
}  // namespace

TEST(终端, 两项终端测试) {
  {
    伪终端 终端;
    EXPECT_TRUE(取爻(禾语_标准输入是终端()));
  }
  int 管道[2];
  ASSERT_EQ(pipe(管道), 0);
  {
    替换描述符 入(0, 管道[0]), 出(1, 管道[1]);
    EXPECT_FALSE(取爻(禾语_标准输入是终端()));
    EXPECT_FALSE(取爻(禾语_标准输出是终端()));
  }
  close(管道[0]);
  close(管道[1]);
}

TEST(终端, 原始模式进出两次都保留第一次的设置) {
  伪终端 终端;
  struct termios 原来 = 终端.设置();
  ASSERT_TRUE(原来.c_lflag & ICANON);
  EXPECT_TRUE(取爻(禾语_进入终端原始输入模式()));
  struct termios 原始 = 终端.设置();
  EXPECT_FALSE(原始.c_lflag & (ECHO | ICANON | IEXTEN | ISIG));
  EXPECT_FALSE(原始.c_iflag & (BRKINT | ICRNL | INPCK | ISTRIP | IXON));
  EXPECT_EQ(原始.c_cflag & CS8, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(原始.c_oflag, 原来.c_oflag);
  // With these two values a read blocks until at least one byte arrives and sets no timer.
  EXPECT_EQ(原始.c_cc[VMIN], 1);
  EXPECT_EQ(原始.c_cc[VTIME], 0);
  // 第二次进入不重读设置：退出后回到的是第一次保存的规范模式。
  EXPECT_TRUE(取爻(禾语_进入终端原始输入模式()));
  禾语_退出终端原始输入模式();
  struct termios 之后 = 终端.设置();
  EXPECT_EQ(之后.c_lflag, 原来.c_lflag);
  EXPECT_EQ(之后.c_iflag, 原来.c_iflag);
  禾语_退出终端原始输入模式();  // 已退出时什么也不做
  EXPECT_EQ(终端.设置().c_lflag, 原来.c_lflag);
}

TEST(终端, 不是终端时进不了原始模式) {
  int 管道[2];
  ASSERT_EQ(pipe(管道), 0);
  {
    替换描述符 入(0, 管道[0]);
    EXPECT_FALSE(取爻(禾语_进入终端原始输入模式()));
    禾语_退出终端原始输入模式();
  }
  close(管道[0]);
  close(管道[1]);
}

TEST(终端, 进出原始模式都丢弃预先敲入的输入) {
  伪终端 终端;
  终端.输入("预先\n");
  // The 7 bytes (3 + 3 + 1) must have reached the queue before raw mode is entered. Arriving
  // later, they would escape the discarding and be read as keys.
  终端.等到可读(7);
  ASSERT_TRUE(取爻(禾语_进入终端原始输入模式()));
  终端.输入("x");
  EXPECT_EQ(读键(), std::make_pair(true, std::string("x")));
  终端.输入("def");
  终端.等到可读(3);
  禾语_退出终端原始输入模式();
  终端.输入("z\n");
  终端.等到可读(2);
  char 缓冲[16];
  ssize_t n = read(0, 缓冲, sizeof 缓冲);
  EXPECT_EQ(std::string(缓冲, n > 0 ? static_cast<size_t>(n) : 0), "z\n");
}

TEST(终端, 按键分组) {
  struct 情形 {
    std::string 输入;
    std::vector<std::string> 按键们;
  };
  // The literal is split because the hex escape would otherwise swallow the letters a to f. The
  // sequence is 20 bytes long, and a group holds at most 16: the escape with a to o. The letters p
  // to s then come singly.
  const std::string 二十字节 = "\x1b" "abcdefghijklmnopqrs";
  const 情形 情形们[] = {
      {"中", {"中"}},
      {"😀", {"😀"}},
      {"é", {"é"}},
      {"\x1b[C", {"\x1b[C"}},
      {"\x1b", {"\x1b"}},
      {二十字节, {二十字节.substr(0, 16), "p", "q", "r", "s"}},
      {"\r\x03\x04", {"\r", "\x03", "\x04"}},
      {"\x80\xf8" "a", {"\x80", "\xf8", "a"}},
      {"中\x1b[A文", {"中", "\x1b[A文"}},
  };
  伪终端 终端;
  ASSERT_TRUE(取爻(禾语_进入终端原始输入模式()));
  for (auto &c : 情形们) {
    终端.输入(c.输入);
    // All bytes must be waiting before the first key is read, or an escape sequence could be cut
    // short where the input pauses.
    终端.等到可读(static_cast<int>(c.输入.size()));
    for (auto &键 : c.按键们) EXPECT_EQ(读键(), std::make_pair(true, 键)) << "输入 " << c.输入;
  }
}

// 等人按键（没有字节等着）时，上次回收之后分配得够多就回收一次，跟踪行照常；下一键已经到了时不回收，
// 那一键马上交出。没有字节时，按键等看到回收的跟踪行才送。
TEST(终端, 等按键时才回收) {
  伪终端 终端;
  ASSERT_TRUE(取爻(禾语_进入终端原始输入模式()));
  垃圾回收调试标记 = 1;
  for (bool 键已到 : {true, false}) {
    int 跟踪[2];
    ASSERT_EQ(pipe(跟踪), 0);
    // 上次回收之后的分配多过存活数据，也多过起点：用过的格子数再加四兆的垃圾。
    新建堆串(static_cast<uint64_t>(禾语_当前分配指针 - 当前堆) * sizeof(值) + (4u << 20));
    // The count is taken after the large allocation, as that may itself trigger a collection.
    uint64_t 之前 = 垃圾回收次数;
    std::pair<bool, std::string> 键;
    {
      替换描述符 错(2, 跟踪[1]);
      std::thread 按键;
      if (键已到) {
        终端.输入("a");
        终端.等到可读(1);
      } else {
        按键 = std::thread([&] {
          等到回收跟踪(跟踪[0]);
          终端.输入("a");
        });
      }
      键 = 读键();
      // The helper thread reads from the trace pipe, so it must be finished before the pipe is
      // closed below.
      if (按键.joinable()) 按键.join();
    }
    close(跟踪[0]);
    close(跟踪[1]);
    EXPECT_EQ(键, std::make_pair(true, std::string("a"))) << 键已到;
    // 压力构建里交出键的那次大块请求也回收。
    EXPECT_EQ(垃圾回收次数 - 之前, (键已到 ? 0u : 1u) + (压力回收 ? 1u : 0u)) << "键已到 " << 键已到;
  }
  垃圾回收调试标记 = 0;
}

// 首字节先到、读键的一方把它读走之后，其余的字节才一个个送去：按键仍是完整的「中」。
TEST(终端, 多字节字符阻塞读到完整) {
  伪终端 终端;
  ASSERT_TRUE(取爻(禾语_进入终端原始输入模式()));
  终端.输入("\xe4");
  终端.等到可读(1);
  std::pair<bool, std::string> 键;
  std::thread 读者([&] { 键 = 读键(); });
  // Waiting until the queue is empty makes sure that the reader already holds the first byte and
  // has to wait for the next one in the middle of the character.
  终端.等到读完();
  终端.输入("\xb8");
  终端.等到读完();
  终端.输入("\xad");
  读者.join();
  EXPECT_EQ(键, std::make_pair(true, std::string("中")));
}

TEST(终端, 输入结束时按键为阴) {
  {
    伪终端 终端;
    ASSERT_TRUE(取爻(禾语_进入终端原始输入模式()));
    终端.关闭主端();
    EXPECT_EQ(读键(), std::make_pair(false, std::string()));
  }
  // 字符没读完就到了输入尽头：截断的字符照样交出，之后是输入结束。
  int 管道[2];
  ASSERT_EQ(pipe(管道), 0);
  // After the letter comes the first byte of a three-byte character, and closing the write end
  // means the other two never follow.
  ASSERT_EQ(write(管道[1], "a\xe4", 2), 2);
  close(管道[1]);
  {
    替换描述符 入(0, 管道[0]);
    EXPECT_EQ(读键(), std::make_pair(true, std::string("a")));
    EXPECT_EQ(读键(), std::make_pair(true, std::string("\xe4")));
    EXPECT_EQ(读键(), std::make_pair(false, std::string()));
  }
  close(管道[0]);
}

TEST(终端, 读行去掉行尾) {
  管道输入 入("abc\nd\r\n\r\n\n中\r文\ne\r" "xyz");
  std::vector<std::pair<bool, std::string>> 行们;
  // Six lines and two further calls: the text after the last newline still counts as a line, and
  // the end of input is reported again when asked twice. A carriage return inside a line is kept.
  for (int i = 0; i < 8; ++i) 行们.push_back(爻与串(禾语_尝试读取标准输入行()));
  const std::vector<std::pair<bool, std::string>> 期望 = {
      {true, "abc"}, {true, "d"}, {true, ""}, {true, ""}, {true, "中\r文"}, {true, "e\rxyz"}, {false, ""}, {false, ""}};
  EXPECT_EQ(行们, 期望);
}

TEST(终端, 末行的单独回车也去掉) {
  管道输入 入("ab\r");
  EXPECT_EQ(爻与串(禾语_尝试读取标准输入行()), std::make_pair(true, std::string("ab")));
  EXPECT_EQ(爻与串(禾语_尝试读取标准输入行()), std::make_pair(false, std::string()));
}

TEST(终端, 打印并冲刷到第一个NUL为止) {
  // 每个打印原生函数返回时字节已写到描述符上（文件里读得到）。
  EXPECT_EQ(截取输出(1, [] { 禾语_打印行(静态串值("甲乙", 6)); }), "甲乙\n");
  EXPECT_EQ(截取输出(1, [] { 禾语_打印字符串(静态串值("提示 ❯ ")); }), "提示 ❯ ");
  EXPECT_EQ(截取输出(2, [] { 禾语_标准错误打印行(静态串值("错误")); }), "错误\n");
  static const char 带NUL[] = "前\0后";
  // The size minus one leaves out the literal's closing NUL but keeps the inner one. Printing
  // stops there, and the line end is still added.
  EXPECT_EQ(截取输出(1, [] { 禾语_打印行(静态串值(带NUL, sizeof 带NUL - 1)); }), "前\n");
  EXPECT_EQ(截取输出(1, [] { 禾语_打印字符串(静态串值(带NUL, sizeof 带NUL - 1)); }), "前");
}

// 原始设置还在终端上时（读键时，或暂离时留着），被致死信号结束之前先放回常规设置。
TEST(终端, 原始设置还在时死于致死信号先放回常规设置) {
  struct 例 {
    const char *名;
    bool 暂离;
  } 例们[] = {{"读键时", false}, {"暂离时", true}};
  for (auto &e : 例们) {
    伪终端 终端;
    const tcflag_t 之前 = 终端.设置().c_lflag;
    ASSERT_TRUE(之前 & ICANON);
    // The settings belong to the terminal and not to the process, so the parent can check
    // afterwards what the killed child left behind. Exit code 0 would mean that the signal did not
    // end it.
    EXPECT_EXIT(
        {
          禾语_进入终端原始输入模式();
          if (e.暂离) 禾语_暂离终端原始输入模式();
          raise(SIGTERM);
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "")
        << e.名;
    EXPECT_EQ(终端.设置().c_lflag, 之前) << e.名;
  }
}
