/*
 * Ends the process, either with an exit status or by raising a signal under its default action.
 */
#include "进程.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "终端.hpp"

值 禾语_退出进程(值 状态) { std::exit(static_cast<int>(取整数(状态))); }

值 禾语_死于信号(值 信号) {
  int 号 = static_cast<int>(取整数(信号));
  std::fflush(nullptr);
  恢复终端输入模式();
  struct sigaction 默认{};
  默认.sa_handler = SIG_DFL;
  sigemptyset(&默认.sa_mask);
  sigaction(号, &默认, nullptr);
  sigset_t 集;
  sigemptyset(&集);
  sigaddset(&集, 号);
  // A blocked signal would stay pending, and raise would return without ending the process.
  sigprocmask(SIG_UNBLOCK, &集, nullptr);
  raise(号);
  std::exit(128 + 号);  // 这个信号的默认动作不是结束进程时
}
