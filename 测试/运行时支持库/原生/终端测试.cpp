// 终端与标准流：伪终端下的原始模式与按键分组，管道上的读行，打印与冲刷。
#include "运行时支持库/原生/终端.hpp"

#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <thread>

#include "测试/系统测试辅助.hpp"

namespace {
// 测试自己开的伪终端；从端在作用域内顶替描述符 0。
class 伪终端 {
 public:
  伪终端() {
    主端 = posix_openpt(O_RDWR | O_NOCTTY);
    if (主端 < 0 || grantpt(主端) != 0 || unlockpt(主端) != 0) std::abort();
    从端 = open(ptsname(主端), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (从端 < 0) std::abort();
    替换 = std::make_unique<替换描述符>(0, 从端);
  }
  ~伪终端() {
    禾语_退出终端原始输入模式();
    替换.reset();
    close(从端);
    if (主端 >= 0) close(主端);
  }
  void 输入(const std::string &字节) const {
    ASSERT_EQ(write(主端, 字节.data(), 字节.size()), static_cast<ssize_t>(字节.size()));
  }
  // 等从端输入队列里有 n 个字节（行规程把主端写的东西转过来要一点时间）。
  void 等到可读(int n) const {
    for (int i = 0; i < 5000; ++i) {
      int 有 = 0;
      if (ioctl(0, FIONREAD, &有) == 0 && 有 >= n) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "伪终端输入迟迟不到";
  }
  void 关闭主端() {
    close(主端);
    主端 = -1;
  }
  struct termios 设置() const {
    struct termios t;
    tcgetattr(0, &t);
    return t;
  }
  int 主端 = -1, 从端 = -1;

 private:
  std::unique_ptr<替换描述符> 替换;
};

std::pair<bool, std::string> 读键() { return 爻与串(禾语_读取终端按键()); }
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
    终端.等到可读(static_cast<int>(c.输入.size()));
    for (auto &键 : c.按键们) EXPECT_EQ(读键(), std::make_pair(true, 键)) << "输入 " << c.输入;
  }
}

TEST(终端, 多字节字符阻塞读到完整) {
  伪终端 终端;
  ASSERT_TRUE(取爻(禾语_进入终端原始输入模式()));
  终端.输入("\xe4");
  std::thread 稍后([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    终端.输入("\xb8");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    终端.输入("\xad");
  });
  auto 键 = 读键();
  稍后.join();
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
  const std::string 输入 = "abc\nd\r\n\r\n\n中\r文\ne\r" "xyz";
  int 管道[2];
  ASSERT_EQ(pipe(管道), 0);
  ASSERT_EQ(write(管道[1], 输入.data(), 输入.size()), static_cast<ssize_t>(输入.size()));
  close(管道[1]);
  std::vector<std::pair<bool, std::string>> 行们;
  {
    替换描述符 入(0, 管道[0]);
    clearerr(stdin);
    for (int i = 0; i < 9; ++i) 行们.push_back(爻与串(禾语_尝试读取标准输入行()));
  }
  clearerr(stdin);
  close(管道[0]);
  const std::vector<std::pair<bool, std::string>> 期望 = {
      {true, "abc"}, {true, "d"}, {true, ""}, {true, ""}, {true, "中\r文"}, {true, "e\rxyz"}, {false, ""},
      {false, ""},   {false, ""}};
  EXPECT_EQ(行们, 期望);
}

TEST(终端, 末行的单独回车也去掉) {
  int 管道[2];
  ASSERT_EQ(pipe(管道), 0);
  ASSERT_EQ(write(管道[1], "ab\r", 3), 3);
  close(管道[1]);
  {
    替换描述符 入(0, 管道[0]);
    clearerr(stdin);
    EXPECT_EQ(爻与串(禾语_尝试读取标准输入行()), std::make_pair(true, std::string("ab")));
    EXPECT_EQ(爻与串(禾语_尝试读取标准输入行()), std::make_pair(false, std::string()));
  }
  clearerr(stdin);
  close(管道[0]);
}

namespace {
// 把描述符 fd 接到临时文件上做 动作，返回写进去的字节。
template <class 动作类>
std::string 截取输出(int fd, 动作类 动作) {
  临时目录 目录("终端");
  std::string 文件 = 目录.下("输出");
  int 出 = open(文件.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  {
    替换描述符 换(fd, 出);
    动作();
  }
  close(出);
  return 读出(文件);
}
}  // namespace

TEST(终端, 打印并冲刷到第一个NUL为止) {
  // 每个打印原生函数返回时字节已写到描述符上（文件里读得到）。
  EXPECT_EQ(截取输出(1, [] { 禾语_打印行(静态串值("甲乙", 6)); }), "甲乙\n");
  EXPECT_EQ(截取输出(1, [] { 禾语_打印字符串(静态串值("提示 ❯ ")); }), "提示 ❯ ");
  EXPECT_EQ(截取输出(2, [] { 禾语_标准错误打印行(静态串值("错误")); }), "错误\n");
  static const char 带NUL[] = "前\0后";
  EXPECT_EQ(截取输出(1, [] { 禾语_打印行(静态串值(带NUL, sizeof 带NUL - 1)); }), "前\n");
  EXPECT_EQ(截取输出(1, [] { 禾语_打印字符串(静态串值(带NUL, sizeof 带NUL - 1)); }), "前");
}
