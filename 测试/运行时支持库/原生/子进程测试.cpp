// 子进程：四种运行方式、捕获两条流、退出状态、派生失败、信号与描述符、按名查找可执行程序。
#include "运行时支持库/原生/子进程.hpp"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <set>

#include "测试/系统测试辅助.hpp"

using ::testing::ExitedWithCode;

namespace {
// 一次运行的实参：程序名与参数数组都在 C++ 内存里，活到用例结束。
struct 命令 {
  std::string 程序名;
  参数数组 参数们;
  命令(const std::string &程序名, const std::vector<std::string> &实参们) : 程序名(程序名), 参数们(实参们) {}
  值 程序() const { return 静态串值(程序名.c_str(), 程序名.size()); }
  值 实参() const { return 参数们.数组(); }
};

// 命令 cannot be copied because 参数数组 forbids it. Returning a temporary builds it directly in the
// caller's variable, so pointers into its strings stay valid.
命令 壳(const std::string &脚本) { return 命令("/bin/sh", {"-c", 脚本}); }

struct 捕获结果 {
  bool 成功;
  std::string 输出, 错误;
};

捕获结果 捕获输出(const 命令 &c) {
  值 r = 禾语_同步运行子进程并获取输出(c.程序(), c.实参());
  return {取爻(元组元素(r, 0)), 文本(元组元素(r, 1)), 文本(元组元素(r, 2))};
}

int64_t 传递(const 命令 &c) { return 取整数(禾语_同步运行子进程并传递输出(c.程序(), c.实参())); }
int64_t 继承(const 命令 &c) { return 取整数(禾语_同步运行子进程并继承标准流(c.程序(), c.实参())); }
bool 运行(const 命令 &c) { return 取爻(禾语_同步运行子进程(c.程序(), c.实参())); }

std::pair<bool, std::string> 查找(const std::string &名) {
  return 爻与串(禾语_查找可执行程序(静态串值(名.c_str(), 名.size())));
}

}  // namespace

TEST(子进程, 捕获两条流的全部字节且不僵住) {
  // 先往错误流写满超过管道容量的数据，再写输出流：只等一条流的读法会僵住。
  const int 行数 = 压力回收 ? 2500 : 20000;
  命令 c = 壳("head -c 200000 /dev/zero | tr '\\0' e >&2; i=0; while [ $i -lt " + std::to_string(行数) +
              " ]; do echo \"出$i\"; echo \"误$i\" >&2; i=$((i+1)); done");
  捕获结果 r = 捕获输出(c);
  std::string 期望输出;
  std::string 期望错误(200000, 'e');
  for (int i = 0; i < 行数; ++i) {
    期望输出 += "出" + std::to_string(i) + "\n";
    期望错误 += "误" + std::to_string(i) + "\n";
  }
  EXPECT_TRUE(r.成功);
  ASSERT_GT(r.输出.size(), 16384u);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing hundreds of kilobytes.
  EXPECT_TRUE(r.输出 == 期望输出);
  EXPECT_TRUE(r.错误 == 期望错误);
}

TEST(子进程, 什么也不写得两个空串) {
  捕获结果 r = 捕获输出(命令("/bin/true", {}));
  EXPECT_TRUE(r.成功);
  EXPECT_EQ(r.输出, "");
  EXPECT_EQ(r.错误, "");
}

TEST(子进程, 参数原样传给子进程且标准输入是空设备) {
  // After -c and the script, sh takes the next argument as $0 and the rest as $@. printf repeats
  // its format for each one, so the empty argument shows up as two adjacent bars. cat adds nothing
  // and ends at once because its input is empty.
  捕获结果 r = 捕获输出(命令("/bin/sh", {"-c", "printf '%s|' \"$0\" \"$@\"; cat", "零", "一 二", "", "中文"}));
  EXPECT_TRUE(r.成功);
  EXPECT_EQ(r.输出, "零|一 二||中文|");
}

TEST(子进程, 四种方式的退出状态) {
  命令 三 = 壳("echo 出; echo 错 >&2; exit 3");
  捕获结果 r = 捕获输出(三);
  EXPECT_FALSE(r.成功);
  EXPECT_EQ(r.输出, "出\n");
  EXPECT_EQ(r.错误, "错\n");
  命令 静三 = 壳("exit 3");
  EXPECT_FALSE(运行(三));
  EXPECT_EQ(传递(静三), 3);
  EXPECT_EQ(继承(静三), 3);
  命令 零 = 壳("exit 0");
  EXPECT_TRUE(运行(零));
  EXPECT_EQ(传递(零), 0);
  EXPECT_EQ(继承(零), 0);
  命令 杀 = 壳("kill -9 $$");
  // Death by a signal is reported as 128 plus its number, so SIGKILL gives 128 + 9 = 137. The two
  // forms that return a 爻 just report failure.
  EXPECT_EQ(传递(杀), 137);
  EXPECT_EQ(继承(杀), 137);
  EXPECT_FALSE(运行(杀));
  EXPECT_FALSE(捕获输出(杀).成功);
}

TEST(子进程, 程序按PATH查找) {
  EXPECT_EQ(继承(命令("sh", {"-c", "exit 5"})), 5);
}

TEST(子进程, 找不到的程序先报告再按各自方式失败) {
  const std::string 消息 = "派生子进程失败： 没有这个程序甲: No such file or directory\n";
  命令 c("没有这个程序甲", {"x"});
  // Each statement runs in a child process, and its exit code carries the function's result out:
  // 127 from 继承, 2 from 传递, and 9 for a false 运行. The last line has no exit of its own, so 捕获输出
  // itself has to end the process with 1 after a second message.
  EXPECT_EXIT(std::exit(static_cast<int>(继承(c))), ExitedWithCode(127), 消息);
  EXPECT_EXIT(std::exit(static_cast<int>(传递(c))), ExitedWithCode(2), 消息);
  EXPECT_EXIT(std::exit(运行(c) ? 1 : 9), ExitedWithCode(9), 消息);
  EXPECT_EXIT(捕获输出(c), ExitedWithCode(1), 消息 + "派生子进程失败\n");
}

TEST(子进程, 子进程只看得见零一二号描述符) {
  // 测试进程自己没带执行时关闭标志的描述符子进程本来就会继承，不算在运行时头上。
  std::set<int> 允许{0, 1, 2};
  for (int fd = 3; fd < 64; ++fd) {
    // F_GETFD gives -1 for a number that is not open, so only open descriptors without the
    // close-on-exec flag join the allowed set. The bound 64 matches the loop in the script below.
    int 标志 = fcntl(fd, F_GETFD);
    if (标志 >= 0 && !(标志 & FD_CLOEXEC)) 允许.insert(fd);
  }
  // The assignment at the end of the loop body keeps the exit status at 0 even when the last
  // number tested is not open.
  捕获结果 r = 捕获输出(壳("i=0; while [ $i -lt 64 ]; do [ -e /dev/fd/$i ] && echo $i; i=$((i+1)); done"));
  ASSERT_TRUE(r.成功) << r.错误;
  std::set<int> 看见;
  for (size_t p = 0; p < r.输出.size();) {
    size_t 行尾 = r.输出.find('\n', p);
    看见.insert(std::stoi(r.输出.substr(p, 行尾 - p)));
    p = 行尾 + 1;
  }
  EXPECT_TRUE(看见.count(0) && 看见.count(1) && 看见.count(2));
  for (int fd : 看见) EXPECT_TRUE(允许.count(fd)) << "子进程看见了描述符 " << fd;
}

TEST(子进程, 继承终端的子进程运行时中断信号不伤父进程) {
  // 子进程先给父进程发 SIGINT，再让自己死于 SIGINT：父进程活着，得 130，之后处置复原。
  EXPECT_EXIT(
      {
        int64_t r = 继承(壳("kill -INT $PPID; kill -QUIT $PPID; kill -INT $$; sleep 5"));
        struct sigaction 之后;
        sigaction(SIGINT, nullptr, &之后);
        std::exit(r == 130 && 之后.sa_handler == SIG_DFL ? 0 : 1);
      },
      ExitedWithCode(0), "");
  // The same check for 传递: 130 is 128 + 2, the number of SIGINT. If the signal did not end the
  // shell, it would go on to sleep and give another status.
  EXPECT_EXIT(
      {
        int64_t r = 传递(壳("kill -INT $PPID; kill -INT $$; sleep 5"));
        std::exit(r == 130 ? 0 : 1);
      },
      ExitedWithCode(0), "");
}

TEST(子进程, 子进程的信号掩码为空且原先忽略的信号仍忽略) {
  // A blocked signal stays blocked across fork and exec. If the mask were not emptied for the
  // child, SIGTERM would stay pending and the shell would exit with 4 instead of dying with 128 +
  // 15 = 143.
  EXPECT_EXIT(
      {
        sigset_t 集;
        sigemptyset(&集);
        sigaddset(&集, SIGTERM);
        sigprocmask(SIG_BLOCK, &集, nullptr);
        std::exit(继承(壳("kill -TERM $$; exit 4")) == 143 ? 0 : 1);
      },
      ExitedWithCode(0), "");
  // An ignored signal also stays ignored across exec, so the shell survives its own SIGINT and
  // exits with 6. The second call of signal returns the previous handling, which shows that the
  // parent is back to SIG_IGN after the run.
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_IGN);
        int64_t r = 继承(壳("kill -INT $$; exit 6"));
        std::exit(r == 6 && signal(SIGINT, SIG_IGN) == SIG_IGN ? 0 : 1);
      },
      ExitedWithCode(0), "");
}

TEST(子进程, 路径可执行) {
  临时目录 目录("可执行");
  写入(目录.下("脚本"), "#!/bin/sh\n", 0755);
  写入(目录.下("文本"), "x", 0644);
  mkdir(目录.下("文件夹").c_str(), 0755);
  symlink(目录.下("脚本").c_str(), 目录.下("链接").c_str());
  symlink(目录.下("无").c_str(), 目录.下("悬空").c_str());
  // Links are followed to their target, so 链接 counts and 悬空 does not. 文件夹 is refused although its
  // mode 0755 has execute bits.
  const std::pair<std::string, bool> 情形们[] = {
      {"脚本", true}, {"文本", false}, {"文件夹", false}, {"链接", true}, {"悬空", false}, {"无", false}};
  for (auto &[名, 期望] : 情形们) {
    std::string 路径 = 目录.下(名);
    EXPECT_EQ(取爻(禾语_路径可执行(静态串值(路径.c_str()))), 期望) << 名;
  }
}

// 执行位与身份的各种组合：路径类别、路径可执行与系统的回答（按有效身份的 X_OK）一致，
// 以 root、属主、所属组的成员与别人各试一遍（不是 root 时只试当前身份）。
TEST(子进程, 可执行与系统一致) {
  临时目录 目录("执行位");
  // mkdtemp creates the folder with mode 0700, which would keep the other identities from reaching
  // the files inside.
  chmod(目录.路径.c_str(), 0755);
  // The list includes modes where a later class has more rights than an earlier one. With 0077 the
  // owner is refused although group members and others may execute, because only the first
  // matching class counts.
  const mode_t 权限们[] = {0755, 0700, 0744, 0711, 0710, 0701, 0611, 0070, 0007, 0077, 0100, 0010, 0001, 0644, 0000};
  std::vector<std::string> 文件们;
  for (mode_t 权限 : 权限们) {
    char 名[16];
    std::snprintf(名, sizeof 名, "程序%04o", static_cast<unsigned>(权限));
    文件们.push_back(目录.下(名));
    写入(文件们.back(), "#!/bin/sh\n", 权限);
    if (geteuid() == 0 && chown(文件们.back().c_str(), 65534, 65534) != 0) FAIL();
  }
  struct 身份 {
    const char *说明;
    uid_t 用户;
    gid_t 组;
  };
  std::vector<身份> 身份们 = {{"当前", geteuid(), getegid()}};
  // The files belong to user and group 65534. The first identity matches just the user, the second
  // just the group, the third neither.
  if (geteuid() == 0) 身份们.insert(身份们.end(), {{"属主", 65534, 65533}, {"组员", 65533, 65534}, {"别人", 65533, 65533}});
  for (const 身份 &谁 : 身份们) {
    // The change of identity cannot be undone, so it happens in a child process. Groups are
    // dropped before the user, because setgid and setgroups need the rights that setuid gives up.
    // The exit code is the number of files that disagree, and 3 if the switch itself fails.
    EXPECT_EXIT(
        {
          if (谁.用户 != geteuid() && (setgroups(0, nullptr) != 0 || setgid(谁.组) != 0 || setuid(谁.用户) != 0))
            std::_Exit(3);
          int 不符 = 0;
          for (const std::string &f : 文件们) {
            // AT_EACCESS makes the system answer for the effective identity instead of the real
            // one.
            bool 系统说 = faccessat(AT_FDCWD, f.c_str(), X_OK, AT_EACCESS) == 0;
            if (取爻(禾语_路径可执行(静态串值(f.c_str()))) != 系统说 ||
                (取整数(禾语_路径类别(静态串值(f.c_str()))) == 1) != 系统说) {
              std::fprintf(stderr, "%s %s\n", 谁.说明, f.c_str());
              ++不符;
            }
          }
          std::_Exit(不符);
        },
        ExitedWithCode(0), "")
        << 谁.说明;
  }
}

TEST(子进程, 查找可执行程序) {
  临时目录 当前("当前"), 甲("甲"), 乙("乙");
  写入(当前.下("ls"), "#!/bin/sh\n", 0755);
  mkdir(当前.下("子").c_str(), 0755);
  写入(当前.下("子/程序"), "#!/bin/sh\n", 0755);
  写入(甲.下("只在甲"), "#!/bin/sh\n", 0755);
  mkdir(甲.下("工具").c_str(), 0755);
  写入(乙.下("工具"), "#!/bin/sh\n", 0755);
  写入(乙.下("不可执行"), "x", 0644);
  mkdir(乙.下("子").c_str(), 0755);
  // This one can be reached through the PATH entry 乙 but not from the current directory, so
  // looking up 子/程序乙 must fail.
  写入(乙.下("子/程序乙"), "#!/bin/sh\n", 0755);
  mkdir(当前.下("文件夹名").c_str(), 0755);
  // Locals are destroyed in reverse order, so the process leaves this folder before 当前 deletes it.
  切换目录 进入(当前.路径);
  临时环境变量 路径变量("PATH", 甲.路径 + "::" + 乙.路径 + ":/bin:/usr/bin");
  struct 情形 {
    std::string 名;
    bool 找到;
    std::string 路径;
  };
  const 情形 情形们[] = {
      {"ls", true, "./ls"},                     // PATH 的空条目（当前目录）在 /bin 之前
      {"只在甲", true, 甲.下("只在甲")},
      {"工具", true, 乙.下("工具")},            // 甲里同名的是文件夹，跳过
      {"不可执行", false, ""},
      {"文件夹名", false, ""},                  // 文件夹永远找不到
      {"子/程序", true, "子/程序"},             // 带 "/" 的名字不查 PATH
      {"子/程序乙", false, ""},
      {"./ls", true, "./ls"},
      {"没有这个程序", false, ""},
      {"", false, ""},
  };
  for (auto &c : 情形们) EXPECT_EQ(查找(c.名), std::make_pair(c.找到, c.路径)) << c.名;
}

// 裸名先查 PATH、后查 "./"：当前目录里的 ls 顶替不了 /bin/ls；PATH 里没有的才用当前目录的。
TEST(子进程, 查找时PATH先于当前目录) {
  临时目录 当前("当前");
  写入(当前.下("ls"), "#!/bin/sh\n", 0755);
  写入(当前.下("本地独有"), "#!/bin/sh\n", 0755);
  切换目录 进入(当前.路径);
  临时环境变量 路径变量("PATH", "/bin:/usr/bin");
  EXPECT_EQ(查找("ls"), std::make_pair(true, std::string("/bin/ls")));
  EXPECT_EQ(查找("./ls"), std::make_pair(true, std::string("./ls")));
  EXPECT_EQ(查找("本地独有"), std::make_pair(true, std::string("./本地独有")));
}

TEST(子进程, 查找时PATH的空条目与缺省) {
  临时目录 当前("当前");
  切换目录 进入(当前.路径);
  {
    // An empty PATH is not the same as a missing one: no default applies, and sh is not found.
    临时环境变量 路径变量("PATH", "");
    EXPECT_EQ(查找("sh"), std::make_pair(false, std::string()));
  }
  {
    临时环境变量 路径变量("PATH", std::nullopt);  // 缺省 /usr/local/bin:/usr/bin:/bin
    auto [找到, 路径] = 查找("sh");
    EXPECT_TRUE(找到);
    EXPECT_TRUE(路径 == "/usr/bin/sh" || 路径 == "/bin/sh" || 路径 == "/usr/local/bin/sh") << 路径;
  }
  {
    // The missing folder is skipped, and so is the empty entry, since the current folder holds no
    // sh. The search goes on to /bin.
    临时环境变量 路径变量("PATH", "/没有这个目录::/bin");
    EXPECT_EQ(查找("sh"), std::make_pair(true, std::string("/bin/sh")));
  }
}

// 终端是本进程的控制终端、本进程组在前台：程序自己改的设置（stty -echo）在它正常结束后留着，
// 只有死于信号时才放回会话开始时记下的设置。
TEST(子进程, 继承终端的程序死于信号才放回会话开始时的设置) {
  struct 例 {
    const char *脚本;
    bool 之后回显;
  } 例们[] = {{"stty -echo", false}, {"stty -echo; kill -TERM $$", true}};
  for (auto &e : 例们) {
    // setsid drops the old controlling terminal, so opening the slave without O_NOCTTY makes it
    // the new one. The settings must be recorded before the program runs, or there would be
    // nothing to go back to. Exit code 1 means ECHO is on afterwards, 0 that it is off.
    EXPECT_EXIT(
        {
          setsid();
          int 主端 = posix_openpt(O_RDWR | O_NOCTTY);
          if (主端 < 0 || grantpt(主端) != 0 || unlockpt(主端) != 0) std::exit(3);
          int 从端 = open(ptsname(主端), O_RDWR);  // 成为控制终端
          if (从端 < 0 || dup2(从端, 0) < 0) std::exit(3);
          禾语_记下会话终端设置();
          继承(壳(e.脚本));
          struct termios 设置;
          tcgetattr(0, &设置);
          std::exit(设置.c_lflag & ECHO ? 1 : 0);
        },
        ExitedWithCode(e.之后回显 ? 1 : 0), "")
        << e.脚本;
  }
}

// 标准输入带着 O_NONBLOCK（别的程序留下的）：继承标准流的程序拿到的是阻塞的。
TEST(子进程, 继承标准流的程序拿到阻塞的标准输入) {
  管道输入 入("");
  // Status flags belong to the open pipe end and not to the descriptor number, so parent and child
  // share them. That is why the check after the run can read the result from the test's own
  // descriptor 0.
  ASSERT_EQ(fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK), 0);
  EXPECT_EQ(继承(壳("exit 0")), 0);
  EXPECT_FALSE(fcntl(0, F_GETFL) & O_NONBLOCK);
}
