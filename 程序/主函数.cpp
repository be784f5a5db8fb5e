/*
 * Starts the runtime with the command line, then runs the program entry.
 */
#include "运行时支持库/原生/运行时栈.hpp"

int main(int 参数数量, char **参数值) {
  启动运行时(参数数量, 参数值);
  运行程序入口();
  return 0;
}
