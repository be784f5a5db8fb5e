// 进程：退出以给定状态结束进程，退出处理照常运行。
#include "标准库/操作系统/进程.hpp"

#include "测试/系统测试辅助.hpp"

TEST(进程, 退出给出状态并恢复终端) {
  EXPECT_EXIT(应用(标准库::操作系统::进程::退出, {整数值(7)}), ::testing::ExitedWithCode(7), "");
  // 原始模式下退出：退出处理把终端设置写回。
  伪终端 终端;
  struct termios 原来 = 终端.设置();
  // This runs in a child process; status 9 marks a failure to enter raw mode, which therefore
  // cannot pass as the expected 0.
  EXPECT_EXIT(
      {
        if (!取爻(禾语_进入终端原始输入模式())) std::_Exit(9);
        应用(标准库::操作系统::进程::退出, {整数值(0)});
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(终端.设置().c_lflag, 原来.c_lflag);
}
