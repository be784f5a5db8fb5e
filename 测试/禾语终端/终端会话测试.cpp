// hysh 作终端窗口里的外壳（会话首进程）时，与真的子程序相处：终端的前台、终端设置、非阻塞的标准输入、
// 编辑时被信号结束、没换行的输出、名字里的转义序列。
#include <signal.h>

#include <fstream>
#include <sstream>

#include "测试/禾语终端/交互编辑/伪终端会话.hpp"
#include "测试/系统测试辅助.hpp"

namespace {
const std::string 逃 = "\x1b";

class 会话场景 {
 public:
  会话场景() : 本地("会话") {}
  std::map<std::string, std::string> 环境() const {
    return {{"PATH", "/usr/bin:/bin"}, {"HOME", 本地.路径}, {"LANG", "C.UTF-8"}, {"PS1", "子外壳$ "}};
  }
  // The prompt for status 0 is also the tail of the prompt for any other status. Waiting for 提示()
  // therefore gets past a prompt that shows an error code too, whereas 提示(137) demands that very
  // code.
  std::string 提示(int 状态 = 0) const {
    std::string 状态文字 = 状态 ? 逃 + "[31m" + std::to_string(状态) + " " : "";
    return 状态文字 + 逃 + "[36m" + 本地.路径 + 逃 + "[0m ❯ ";
  }
  临时目录 本地;
};

// 进程 号 的直接子进程（/proc 里它的 children）。
std::vector<pid_t> 子进程们(pid_t 号) {
  // The kernel lists the numbers separated by spaces. If the file cannot be opened, the loop reads
  // nothing and the result is empty, which the callers catch by asserting exactly one child.
  std::ifstream 文件("/proc/" + std::to_string(号) + "/task/" + std::to_string(号) + "/children");
  std::vector<pid_t> 号们;
  for (pid_t p; 文件 >> p;) 号们.push_back(p);
  return 号们;
}

// 敲一行命令回车，等它运行完、下一个提示（带 状态）出来：编辑器进原始模式时丢掉预先敲入的输入。
void 运行(伪终端会话 &会话, const 会话场景 &场景, const std::string &命令, int 状态 = 0) {
  会话.送(命令 + "\r");
  // Waiting first for the prompt together with the finished command line gets past the current
  // prompt. Otherwise the second wait could be satisfied by a prompt that was there before the
  // command ran.
  会话.跳过到(场景.提示() + 命令 + "\n");
  会话.跳过到(场景.提示(状态));
}

// Compares the four flag words and the control characters. Line speeds are not part of the
// comparison.
bool 设置相同(const struct termios &甲, const struct termios &乙) {
  return 甲.c_iflag == 乙.c_iflag && 甲.c_oflag == 乙.c_oflag && 甲.c_lflag == 乙.c_lflag &&
         甲.c_cflag == 乙.c_cflag && std::equal(std::begin(甲.c_cc), std::end(甲.c_cc), std::begin(乙.c_cc));
}
}  // namespace

// bash -i 把终端的前台给了自己的进程组，再被 kill -9：hysh 收回终端接着用，
// 当会话首进程时不因读按键失败而结束，在作业控制外壳下也不被停下。
TEST(终端会话, 子外壳改了前台后被杀死) {
  for (bool 首进程 : {true, false}) {
    会话场景 场景;
    伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, 首进程);
    会话.跳过到(场景.提示());
    会话.送("bash --norc --noprofile -i\r");
    会话.跳过到("\n子外壳$ ");
    std::vector<pid_t> 子们 = 子进程们(会话.外壳进程号());
    ASSERT_EQ(子们.size(), 1u);
    kill(子们[0], SIGKILL);
    会话.跳过到(场景.提示(128 + SIGKILL));
    运行(会话, 场景, "/bin/echo 还在");
    EXPECT_NE(会话.全部输出().find("还在\r\n"), std::string::npos);
    会话.送("\x04");
    EXPECT_EQ(会话.等结束(), 0) << (首进程 ? "会话首进程" : "作业控制外壳下");
  }
}

// 外壳在编辑时，后台留下的程序把终端的前台拿走：读按键被拒（EIO），外壳收回终端再读，不当作输入结束。
TEST(终端会话, 编辑时终端被拿走) {
  for (bool 首进程 : {true, false}) {
    会话场景 场景;
    // The script waits until ICANON is off, the sign that the editor reads keys in raw mode. It
    // ignores SIGTTOU because a background process changing the foreground group would otherwise
    // be stopped by it. The file 拿走了 is created last, so its existence proves that the terminal
    // has been taken.
    写入(场景.本地.下("抢终端.py"),
         "import os, signal, termios, time\n"
         "fd = os.open('/dev/tty', os.O_RDWR)\n"
         "while termios.tcgetattr(fd)[3] & termios.ICANON: time.sleep(0.01)\n"
         "signal.signal(signal.SIGTTOU, signal.SIG_IGN)\n"
         "os.setpgid(0, 0)\n"
         "os.tcsetpgrp(fd, os.getpgrp())\n"
         "open('拿走了', 'w').close()\n");
    伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, 首进程);
    会话.跳过到(场景.提示());
    运行(会话, 场景, "sh -c 'python3 抢终端.py > /dev/null 2>&1 &'");
    // Checks every 10 ms, at most 2000 times, so it waits about 20 seconds before the assertion
    // fails.
    for (int i = 0; i < 2000 && access(场景.本地.下("拿走了").c_str(), F_OK) != 0; ++i) poll(nullptr, 0, 10);
    ASSERT_EQ(access(场景.本地.下("拿走了").c_str(), F_OK), 0);
    运行(会话, 场景, "/bin/echo 还在");
    EXPECT_NE(会话.全部输出().find("还在\r\n"), std::string::npos);
    会话.送("\x04");
    EXPECT_EQ(会话.等结束(), 0) << (首进程 ? "会话首进程" : "作业控制外壳下");
  }
}

// 死在原始模式里的程序之后，后来的程序与退出时交回的终端都是会话开始时的设置。
TEST(终端会话, 程序死在原始模式里之后放回终端设置) {
  会话场景 场景;
  伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, true);
  会话.跳过到(场景.提示());
  运行(会话, 场景, "sh -c 'stty -g > 之前'");
  // SIGKILL cannot be caught, so Python has no chance to undo raw mode itself. The shell has to do
  // it before the next stty runs.
  运行(会话, 场景, "python3 -c 'import tty,os;tty.setraw(0);os.kill(os.getpid(),9)'", 128 + SIGKILL);
  运行(会话, 场景, "sh -c 'stty -g > 之后'");
  EXPECT_EQ(读出(场景.本地.下("之后")), 读出(场景.本地.下("之前")));
  会话.送("退出\r");
  EXPECT_EQ(会话.等结束(), 0);
  EXPECT_TRUE(设置相同(会话.终端设置(), 会话.初始设置()));
}

// 程序把标准输入留成非阻塞：hysh 读按键时（一个字的后半还没到）、启动程序前都改回阻塞。
TEST(终端会话, 程序留下非阻塞的标准输入) {
  会话场景 场景;
  伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, true);
  会话.跳过到(场景.提示());
  // The non-blocking flag belongs to the open terminal description shared with the shell, not to
  // the Python process, so it outlives that process.
  运行(会话, 场景, "python3 -c 'import os;os.set_blocking(0,False)'");
  // Sends the first of the three bytes of 文 and the rest 50 ms later, so that a read can find the
  // character incomplete.
  会话.送("echo \xe6");
  poll(nullptr, 0, 50);
  会话.送("\x96\x87\r");
  会话.跳过到(场景.提示() + "echo 文\n文\n");
  会话.跳过到(场景.提示());
  // 读到一半的字不当作坏字节画出来。
  EXPECT_EQ(会话.全部输出().find("echo \xef\xbf\xbd"), std::string::npos);
  运行(会话, 场景, "python3 -c 'import os;print(\"blocking=%s\" % os.get_blocking(0))'");
  EXPECT_NE(会话.全部输出().find("blocking=True\r\n"), std::string::npos);
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 0);
}

// 编辑中被能接住的致死信号结束：死于同一信号，终端设置放回，候选窗口擦掉，编辑行留下。
TEST(终端会话, 编辑时被信号结束) {
  for (int 信号 : {SIGUSR1, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGPIPE, SIGALRM}) {
    会话场景 场景;
    写入(场景.本地.下("文件一"), "");
    写入(场景.本地.下("文件二"), "");
    伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, true);
    会话.跳过到(场景.提示());
    会话.送("cat 文");
    // 1/2 is the candidate counter. Waiting for it and then for the redrawn edit line makes sure
    // the window is on screen before the signal arrives; otherwise there would be nothing to wipe.
    会话.跳过到("1/2");
    会话.跳过到("\r" + 场景.提示() + "cat 文");
    EXPECT_TRUE(会话.括号粘贴开着());
    会话.发信号(信号);
    EXPECT_EQ(会话.等结束(), 128 + 信号) << strsignal(信号);
    EXPECT_FALSE(会话.括号粘贴开着()) << strsignal(信号);
    // A normal exit with code 128 plus the signal number would look the same in the status, so
    // death by signal is checked separately.
    EXPECT_TRUE(会话.被信号终止());
    EXPECT_TRUE(设置相同(会话.终端设置(), 会话.初始设置())) << strsignal(信号);
    EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{场景.本地.路径 + " ❯ cat 文"})) << strsignal(信号);
  }
}

// 程序的输出没以换行结束时，末行留在屏幕上，后面跟着反显的 ⏎，提示在下一行；以换行结束时屏幕照旧。
TEST(终端会话, 没换行的输出留在屏幕上) {
  struct 例 {
    std::string 命令, 输出行;
  };
  for (const auto &e : std::vector<例>{{"printf RESULT", "RESULT⏎"}, {"printf 'RESULT\\n'", "RESULT"}}) {
    会话场景 场景;
    伪终端会话 会话(24, 60, 场景.环境(), 场景.本地.路径, {}, true);
    会话.跳过到(场景.提示());
    运行(会话, 场景, e.命令);
    std::string 可见提示 = 场景.本地.路径 + " ❯";
    EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{可见提示 + " " + e.命令, e.输出行, 可见提示})) << e.命令;
    会话.送("\x04");
    EXPECT_EQ(会话.等结束(), 0);
    EXPECT_FALSE(会话.括号粘贴开着());
  }
}

// 报告 0 列的终端（串口控制台、有的容器与持续集成的伪终端）：照 80 列标出没换行的末行，不把它擦掉。
TEST(终端会话, 不知列数时照八十列标出残行) {
  会话场景 场景;
  伪终端会话 会话(24, 0, 场景.环境(), 场景.本地.路径, {}, true);
  会话.跳过到(场景.提示());
  会话.送("printf RESULT\r");
  // The mark and 79 spaces fill 80 columns. After RESULT that makes 6 + 1 + 79 = 86, so the line
  // wraps and the carriage return lands on the next row, where the prompt cannot overwrite the
  // output. Had the output ended in a newline, the cursor would still be on the same row.
  会话.跳过到("RESULT" + 逃 + "[7m⏎" + 逃 + "[0m" + std::string(79, ' ') + "\r");
  会话.跳过到(场景.提示());
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 0);
}

// 程序名与目录名里的转义序列到终端时是 ^[ 之类的可见形式：拼音多个匹配的消息、提示里的路径。
TEST(终端会话, 名字里的转义序列显示成可见形式) {
  会话场景 场景;
  写入(场景.本地.下("终端\x1b]0;PWNED\x07"), "#!/bin/sh\n", 0755);
  写入(场景.本地.下("组队\x1b[2J"), "#!/bin/sh\n", 0755);
  mkdir(场景.本地.下("藏\x1b[8m").c_str(), 0755);
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径, {}, true);
  会话.跳过到(场景.提示());
  运行(会话, 场景, "zd", 127);
  for (const char *可见 : {"终端^[]0;PWNED^G", "组队^[[2J"}) EXPECT_NE(会话.全部输出().find(可见), std::string::npos);
  // ESC 打不进编辑器：填入候选的目录名，回车进去。
  会话.送("藏");
  会话.跳过到("1/1");
  会话.送("\x05\r");
  会话.跳过到(逃 + "[36m" + 场景.本地.路径 + "/藏^[[8m" + 逃 + "[0m ❯ ");
  EXPECT_EQ(会话.全部输出().find("\x1b]0;"), std::string::npos);
  EXPECT_EQ(会话.全部输出().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(会话.全部输出().find("\x1b[8m"), std::string::npos);
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 0);
}

// 空行回车与 Ctrl-C 之后什么也不运行，原始设置留到下一个提示：其间已到的键照样丢掉；
// 之后启动的程序仍从常规的终端设置与原来的信号处置开始。
TEST(终端会话, 什么也不运行的一行之后) {
  会话场景 场景;
  伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, true);
  会话.跳过到(场景.提示());
  // Ignored signals are inherited by started programs, so the mask grep reads about itself shows
  // what the shell passed on.
  const std::string 查看 = "sh -c 'stty -g > 设置; grep SigIgn /proc/self/status > 忽略'";
  运行(会话, 场景, 查看);
  std::string 设置 = 读出(场景.本地.下("设置")), 忽略 = 读出(场景.本地.下("忽略"));
  struct 例 {
    std::string 键, 结束行;
    int 之后状态;
  };
  for (const auto &e : std::vector<例>{{"\r", "", 0}, {"   \r", "   ", 0}, {"\x03", "^C", 128 + SIGINT}}) {
    // 结束的键与后面的字一次写入：编辑器读到结束键时它们已经在了。
    会话.送(e.键 + "丢掉");
    会话.跳过到(场景.提示() + e.结束行 + "\n");
    会话.跳过到(场景.提示(e.之后状态));
    // This also proves that 丢掉 was thrown away: had it stayed in the input, it would stand before
    // the command and the wait in 运行 for prompt plus command would not succeed.
    运行(会话, 场景, 查看);
    EXPECT_EQ(读出(场景.本地.下("设置")), 设置) << 可读字节(e.键);
    EXPECT_EQ(读出(场景.本地.下("忽略")), 忽略) << 可读字节(e.键);
  }
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 0);
  EXPECT_TRUE(设置相同(会话.终端设置(), 会话.初始设置()));
}

// 致死信号的处理一直装着：程序运行时窗口变了、收到继续，外壳照样等它；运行时被 SIGTERM 结束，外壳死于同一信号。
TEST(终端会话, 程序运行时外壳收到信号) {
  会话场景 场景;
  伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, true);
  // 启动 cat 并等它回显一行：这时外壳一定在等它。
  auto 启动cat = [&](const std::string &行) {
    会话.跳过到(场景.提示());
    会话.送("cat\r");
    会话.跳过到(场景.提示() + "cat\n");
    会话.送(行 + "\r");
    // The line appears twice, once as the terminal's echo and once as cat's output. The second
    // copy shows that cat is running and reading.
    会话.跳过到(行 + "\n" + 行 + "\n");
  };
  启动cat("一行");
  会话.发信号(SIGWINCH);
  会话.发信号(SIGCONT);
  会话.送("二行\r\x04");
  会话.跳过到("二行\n二行\n");
  启动cat("三行");
  会话.发信号(SIGTERM);
  EXPECT_EQ(会话.等结束(), 128 + SIGTERM);
  EXPECT_TRUE(会话.被信号终止());
}

namespace {
const std::string 继续消息 = "程序被停下了；hysh 没有作业控制，已让它继续运行\n";

// 在提示处运行 cat，等它回显了一行。
void 开着cat(伪终端会话 &会话, const 会话场景 &场景) {
  会话.跳过到(场景.提示());
  会话.送("cat\r");
  会话.跳过到(场景.提示() + "cat\n");
  会话.送("一行\r");
  会话.跳过到("一行\n一行\n");
}
}  // namespace

// hysh 没有作业控制：停下的前台程序（自己停下的、另立进程组拿了终端再停下的）马上被继续，并说一行；
// 之后 Ctrl-C 照样结束它，提示回来。
TEST(终端会话, 停下的程序被继续) {
  // Restoring the default SIGINT action lets Ctrl-C kill Python by the signal, without a
  // KeyboardInterrupt trace. The 30-second sleep in 后 keeps the program alive until that key
  // arrives.
  const std::string 先 = "import os,signal,time; signal.signal(signal.SIGINT, signal.SIG_DFL); ";
  const std::string 后 = "print(\"继续了\", flush=True); time.sleep(30)";
  struct 例 {
    std::string 说明, 代码;
  } 例们[] = {
      {"自己停下", "os.kill(os.getpid(), signal.SIGSTOP); "},
      {"另立进程组",
       "signal.signal(signal.SIGTTOU, signal.SIG_IGN); os.setpgid(0, 0); os.tcsetpgrp(0, os.getpgrp()); "
       "os.kill(0, signal.SIGSTOP); "},
  };
  for (bool 首进程 : {true, false}) {
    for (const auto &e : 例们) {
      会话场景 场景;
      伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, 首进程);
      会话.跳过到(场景.提示());
      会话.送("python3 -c '" + 先 + e.代码 + 后 + "'\r");
      会话.跳过到(继续消息 + "继续了\n");
      会话.送("\x03");
      会话.跳过到(场景.提示(128 + SIGINT));
      运行(会话, 场景, "/bin/echo 还在");
      EXPECT_NE(会话.全部输出().find("还在\r\n"), std::string::npos) << e.说明;
      会话.送("\x04");
      EXPECT_EQ(会话.等结束(), 0) << e.说明 << (首进程 ? "，会话首进程" : "，作业控制外壳下");
    }
  }
}

// 别处用 kill -STOP 停下的 cat 被继续，照样回显；Ctrl-C 结束它。
TEST(终端会话, 从外面停下的cat被继续) {
  for (bool 首进程 : {true, false}) {
    会话场景 场景;
    伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, 首进程);
    开着cat(会话, 场景);
    std::vector<pid_t> 子们 = 子进程们(会话.外壳进程号());
    ASSERT_EQ(子们.size(), 1u);
    kill(子们[0], SIGSTOP);
    会话.跳过到(继续消息);
    会话.送("二行\r");
    会话.跳过到("二行\n二行\n");
    会话.送("\x03");
    会话.跳过到(场景.提示(128 + SIGINT));
    会话.送("\x04");
    // Ctrl-D on an empty line ends the shell with the status of the last command, here 130 from
    // the interrupted cat, not 0.
    EXPECT_EQ(会话.等结束(), 128 + SIGINT) << (首进程 ? "会话首进程" : "作业控制外壳下");
  }
}

// cat 里按 Ctrl-Z：当会话首进程时内核丢掉它（孤儿进程组），cat 照常；在作业控制外壳下两者都停下，
// 外壳像 fg 那样继续整个组后 cat 照常。都不说继续的那一行。
TEST(终端会话, cat里按CtrlZ无害) {
  for (bool 首进程 : {true, false}) {
    会话场景 场景;
    伪终端会话 会话(24, 100, 场景.环境(), 场景.本地.路径, {}, 首进程);
    开着cat(会话, 场景);
    会话.送("\x1a");
    // The test plays the outer shell here: it waits for the stop, continues the whole group
    // through the negative process number, and waits for the continue event before typing on.
    if (!首进程) {
      ASSERT_EQ(会话.等事件(), 'S');
      kill(-会话.外壳进程号(), SIGCONT);
      ASSERT_EQ(会话.等事件(), 'C');
    }
    会话.送("二行\r");
    会话.跳过到("二行\n二行\n");
    会话.送("\x04");
    会话.跳过到(场景.提示());
    会话.送("\x04");
    EXPECT_EQ(会话.等结束(), 0);
    EXPECT_EQ(会话.全部输出().find("hysh 没有作业控制"), std::string::npos) << (首进程 ? "会话首进程" : "作业控制外壳下");
  }
}

// 一行行敲命令：上次回收之后分配得够多时，外壳趁在提示处等按键回收（默认的堆远没到九成），跟踪行紧跟提示。
TEST(终端会话, 在提示处等按键时回收) {
  if (压力回收) GTEST_SKIP() << "压力构建每个回收点都回收";
  会话场景 场景;
  auto 环境 = 场景.环境();
  环境["HY_GC_DEBUG_FLAG"] = "1";
  伪终端会话 会话(24, 100, 环境, 场景.本地.路径, {}, true);
  会话.跳过到(场景.提示());
  for (int i = 0; i < 2000 && 会话.全部输出().find("垃圾回收完成") == std::string::npos; ++i) 运行(会话, 场景, "true");
  const std::string &输出 = 会话.全部输出();
  size_t 跟踪 = 输出.find("第 1 次垃圾回收");
  ASSERT_NE(跟踪, std::string::npos) << "敲了两千行也没回收";
  // The last prompt before the trace must end exactly where the trace begins. This shows that the
  // collection ran after the prompt was drawn and not while a command was being handled.
  EXPECT_EQ(输出.rfind(场景.提示(), 跟踪), 跟踪 - 场景.提示().size()) << 可读字节(输出.substr(跟踪 - 200, 400));
}
