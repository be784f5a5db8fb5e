// 笔：各定义经调用协议转到终端原生函数。
#include "标准库/输入输出/笔.hpp"

#include "测试/系统测试辅助.hpp"

namespace 笔 = 标准库::输入输出::笔;

TEST(笔, 写与打印行写出同样的字节) {
  // Both pens go through descriptor 1 and both add the newline themselves, while 打印 below adds
  // none.
  std::string 写出 = 截取输出(1, [] { 应用(笔::写, {静态串值("一行 ❯")}); });
  std::string 打印行 = 截取输出(1, [] { 应用(笔::打印行, {静态串值("一行 ❯")}); });
  EXPECT_EQ(写出, "一行 ❯\n");
  EXPECT_EQ(写出, 打印行);
  EXPECT_EQ(截取输出(1, [] { 应用(笔::打印, {静态串值("提示")}); }), "提示");
  EXPECT_EQ(截取输出(2, [] { 应用(笔::标准错误打印行, {静态串值("错")}); }), "错\n");
}

TEST(笔, 调试打印写到标准错误) {
  // The expected bytes come from calling the runtime function directly, so the output format is
  // not fixed here; the search for 标签 below rules out two equally empty results.
  std::string 期望 = 截取输出(2, [] { 禾语_打印通用值(静态串值("标签"), 整数值(4)); });
  EXPECT_EQ(截取输出(2, [] { 应用(笔::调试打印, {静态串值("标签"), 整数值(4)}); }), 期望);
  EXPECT_NE(期望.find("标签"), std::string::npos);
}

TEST(笔, 读行与终端测试) {
  管道输入 入("第一行\r\n末行");
  EXPECT_EQ(爻与串(应用(笔::尝试读取标准输入行, {元})), std::make_pair(true, std::string("第一行")));
  // The last line has no newline, yet it is still returned with true; end of input is reported by
  // the next call.
  EXPECT_EQ(爻与串(应用(笔::尝试读取标准输入行, {元})), std::make_pair(true, std::string("末行")));
  EXPECT_EQ(爻与串(应用(笔::尝试读取标准输入行, {元})), std::make_pair(false, std::string()));
  EXPECT_FALSE(取爻(应用(笔::标准输入是终端, {元})));
  EXPECT_FALSE(取爻(应用(笔::进入终端原始输入模式, {元})));
}

TEST(笔, 伪终端上的原始模式与按键) {
  伪终端 终端;
  EXPECT_TRUE(取爻(应用(笔::标准输入是终端, {元})));
  ASSERT_TRUE(取爻(应用(笔::进入终端原始输入模式, {元})));
  EXPECT_FALSE(终端.设置().c_lflag & ICANON);
  终端.输入("中\x1b[D");
  // Six bytes are three for 中 in UTF-8 and three for ESC [ D, so both keys are waiting before the
  // first read.
  终端.等到可读(6);
  EXPECT_EQ(爻与串(应用(笔::读取终端按键, {元})), std::make_pair(true, std::string("中")));
  EXPECT_EQ(爻与串(应用(笔::读取终端按键, {元})), std::make_pair(true, std::string("\x1b[D")));
  EXPECT_EQ(种类(应用(笔::退出终端原始输入模式, {元})), 种类_空值);
  EXPECT_TRUE(终端.设置().c_lflag & ICANON);
}
