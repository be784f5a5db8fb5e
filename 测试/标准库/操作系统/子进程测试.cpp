// 子进程模块：参数列转数组、四种运行、成功运行的检查与消息。
#include "标准库/操作系统/子进程.hpp"

#include "测试/系统测试辅助.hpp"

namespace 子进程 = 标准库::操作系统::子进程;

namespace {
值 壳参数(const char *脚本) { return 列({静态串值("-c"), 静态串值(脚本)}); }
}  // namespace

TEST(子进程模块, 四种运行) {
  // The result is a tuple of success flag, standard output and standard error; exit 3 gives false,
  // yet both streams are still returned.
  值 r = 应用(子进程::获取输出, {静态串值("/bin/sh"), 壳参数("printf 出; printf 错 >&2; exit 3")});
  EXPECT_FALSE(取爻(元组元素(r, 0)));
  EXPECT_EQ(文本(元组元素(r, 1)), "出");
  EXPECT_EQ(文本(元组元素(r, 2)), "错");
  EXPECT_FALSE(取爻(应用(子进程::运行, {静态串值("/bin/sh"), 壳参数("exit 3")})));
  EXPECT_TRUE(取爻(应用(子进程::运行, {静态串值("/bin/true"), 列({})})));
  // 运行 reduces the outcome to true or false, while these two return the exit status itself.
  EXPECT_EQ(取整数(应用(子进程::运行并传递输出, {静态串值("/bin/sh"), 壳参数("exit 3")})), 3);
  EXPECT_EQ(取整数(应用(子进程::运行并继承标准流, {静态串值("/bin/sh"), 壳参数("exit 3")})), 3);
}

TEST(子进程模块, 命令输出错误文字) {
  值 r = 应用(子进程::命令输出错误文字,
               {静态串值("前缀"), 静态串值("程序"), 静态串值("参 数"), 静态串值("出"), 静态串值("错")});
  EXPECT_EQ(文本(r), "前缀程序 参 数\n标准输出：出\n错误输出：错");
}

TEST(子进程模块, 成功运行) {
  值 参数们 = 列({静态串值("-c"), 静态串值("printf x; exit 1"), 静态串值("甲")});
  std::string 异常 = 应用得异常(子进程::成功运行, {静态串值("/bin/sh"), 参数们});
  // Arguments are joined with single spaces and no quoting, so the script and 甲 run together in
  // the message.
  EXPECT_EQ(异常, "命令执行失败：\n/bin/sh -c printf x; exit 1 甲\n标准输出：x\n错误输出：");
  std::string 输出 = 截取输出(2, [] {
    // The script writes to both streams, but a successful run must let nothing through to
    // descriptor 2.
    EXPECT_TRUE(取爻(应用(子进程::成功运行, {静态串值("/bin/sh"), 壳参数("echo 不显示; echo 也不 >&2")})));
  });
  EXPECT_EQ(输出, "");
}

TEST(子进程模块, 成功运行并打印结果) {
  std::string 异常;
  std::string 输出 = 截取输出(2, [&] {
    异常 = 应用得异常(子进程::成功运行并打印结果, {静态串值("/bin/sh"), 壳参数("printf x; printf y >&2; exit 2")});
  });
  // The printed report has two spaces after the command and a final newline; the exception text
  // has neither.
  EXPECT_EQ(输出, "/bin/sh -c printf x; printf y >&2; exit 2  \n标准输出：x\n错误输出：y\n");
  EXPECT_EQ(异常, "命令执行失败/bin/sh -c printf x; printf y >&2; exit 2\n标准输出：x\n错误输出：y");
  输出 = 截取输出(2, [] {
    EXPECT_TRUE(取爻(应用(子进程::成功运行并打印结果, {静态串值("/bin/echo"), 列({静态串值("你好")})})));
  });
  EXPECT_EQ(输出, "/bin/echo 你好  \n标准输出：你好\n\n错误输出：\n");
}
