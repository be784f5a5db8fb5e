// 真的 hysh 在伪终端上：每个按键之后写出的字节（不符时以符号显示转义序列），折行后的屏幕，信号。
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "测试/禾语终端/交互编辑/伪终端会话.hpp"
#include "测试/系统测试辅助.hpp"
#include "禾语终端/交互编辑/显示宽度.hpp"

namespace {
const std::string 逃 = "\x1b";

// 场景：五/ 放五个文件，十二/ 放十二个，另有一个纯 ASCII 的 kong/ 与空的程序目录。
class 编辑场景 {
 public:
  编辑场景() : 本地("编辑"), 程序("编辑程序") {
    mkdir(本地.下("五").c_str(), 0755);
    for (const char *名 : {"甲1", "甲2", "甲3", "乙1", "乙2"}) 写入(本地.下(std::string("五/") + 名), "");
    mkdir(本地.下("十二").c_str(), 0755);
    // Zero padding gives 项01 to 项12, so the names all have the same width.
    for (int i = 1; i <= 12; ++i) 写入(本地.下("十二/项" + std::string(i < 10 ? "0" : "") + std::to_string(i)), "");
    mkdir(本地.下("kong").c_str(), 0755);
    写入(本地.下("kong/readme"), "");
  }
  std::map<std::string, std::string> 环境() const {
    // hysh receives these three variables and nothing from the test process, which keeps prompts
    // and command lookup the same everywhere.
    return {{"PATH", 程序.路径 + ":/usr/bin:/bin"}, {"HOME", 本地.路径}, {"LANG", "C.UTF-8"}};
  }
  std::string 提示(int 状态 = 0, const std::string &目录 = "") const {
    // A status of 127 puts ESC[31m and "127 " in front of the path; status 0 adds nothing. An
    // empty 目录 stands for the scene's root.
    std::string 状态文字 = 状态 ? 逃 + "[31m" + std::to_string(状态) + " " : "";
    return 状态文字 + 逃 + "[36m" + (目录.empty() ? 本地.路径 : 目录) + 逃 + "[0m ❯ ";
  }
  // 目录里非 ASCII 的名字，按列出次序。
  std::vector<std::string> 列出(const std::string &子目录) const {
    std::vector<std::string> 名们;
    DIR *d = opendir(本地.下(子目录).c_str());
    // readdir order depends on the file system, so the tests take their expected candidate order
    // from here instead of assuming a sorted one.
    while (struct dirent *e = readdir(d)) {
      std::string 名 = e->d_name;
      // char may be signed, in which case bytes above 127 would compare as negative without the
      // cast. The test also drops "." and "..".
      if (std::any_of(名.begin(), 名.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
        名们.push_back(名);
    }
    closedir(d);
    return 名们;
  }
  临时目录 本地, 程序;
};

// 期望的重绘：编辑行，区域各行（名字空表示清掉的空行），上移与重写。
std::string 重绘(const std::string &提示, const std::string &文本, const std::vector<std::string> &窗口 = {},
                 int 选中行 = 0, int 选中序数 = 0, int 总数 = 0, int 区域行数 = 0) {
  // With no region this is the whole redraw: 重绘(P, "ab") gives a carriage return, ESC[2K, the
  // prompt and ab.
  std::string s = "\r" + 逃 + "[2K" + 提示 + 文本;
  // 区域行数 may exceed the number of names: three names in five rows give three candidate rows and
  // two that are just cleared, which wipes what an earlier, taller window left.
  for (int i = 0; i < 区域行数; ++i) {
    s += "\n\r" + 逃 + "[2K";
    if (i < static_cast<int>(窗口.size()))
      s += i == 选中行 ? 逃 + "[7m ❯ " + 窗口[i] + " " + 逃 + "[0m  " + std::to_string(选中序数 + 1) + "/" +
                             std::to_string(总数)
                       : "   " + 窗口[i];
  }
  // After the last row the cursor goes up by the height of the region, and prompt and text are
  // written again so that it ends right after the text.
  if (区域行数 > 0) s += 逃 + "[" + std::to_string(区域行数) + "A\r" + 提示 + 文本;
  return s;
}

std::vector<std::string> 加前缀(const std::string &前缀, const std::vector<std::string> &名们, size_t 起 = 0,
                                size_t 个数 = 5) {
  std::vector<std::string> r;
  // With twelve names and 起 = 10 this yields the last two, as on a third page of five.
  for (size_t i = 起; i < 名们.size() && i < 起 + 个数; ++i) r.push_back(前缀 + 名们[i]);
  return r;
}

// 终端把一行字按 列 折成的各行（末列放不下的宽字符挪到下一行）。
std::vector<std::string> 折成行(const std::string &全行, int 列) {
  std::vector<std::string> 行们;
  std::string 行;
  int 宽 = 0;
  for (size_t i = 0; i < 全行.size();) {
    // A character is its lead byte plus the continuation bytes of the form 10xxxxxx that follow,
    // so 中 is taken as three bytes.
    size_t 长 = 1;
    while (i + 长 < 全行.size() && (static_cast<unsigned char>(全行[i + 长]) & 0xC0) == 0x80) ++长;
    std::string 字 = 全行.substr(i, 长);
    int 字宽 = 禾语终端::交互编辑::显示::显示宽度(字);
    // The row breaks only when the character would pass the edge: at 19 of 20 columns an x still
    // fits, but a two-column character moves down. A row exactly 列 wide stays whole.
    if (宽 + 字宽 > 列) 行们.push_back(行), 行.clear(), 宽 = 0;
    行 += 字, 宽 += 字宽, i += 长;
  }
  行们.push_back(行);
  return 行们;
}

// Ctrl-C，等到新提示再 Ctrl-D（退出原始模式时预先敲入的输入会被丢掉），应以 130 结束。
void 结束(伪终端会话 &会话, const 编辑场景 &场景) {
  会话.送("\x03");
  // 130 is 128 plus SIGINT (2); it shows in the new prompt and becomes the exit status when Ctrl-D
  // follows on an empty line.
  会话.跳过到(重绘(场景.提示(130), ""));
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 130);
}

// All three flags must be off; a terminal with just one of them cleared does not count as raw.
bool 是原始模式(const struct termios &t) { return !(t.c_lflag & (ICANON | ECHO | ISIG)); }
}  // namespace

TEST(按键循环, 编辑与结束的字节) {
  编辑场景 场景;
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  会话.期望输出(重绘(P, ""), "第一个提示不带状态");
  struct 步 {
    std::string 键, 期望, 说明;
  };
  // The steps share one session, so each expectation builds on the text the earlier steps left.
  // After Ctrl-C the prompt carries 130 until the Enter on an empty line sets it back to 0.
  for (const auto &步 : std::vector<步>{
           {"a", 重绘(P, "a"), "没有候选"},
           {"b", 重绘(P, "ab"), ""},
           {"\x04", 重绘(P, "ab"), "非空行上的 Ctrl-D 不理"},
           {"\x1b[A", 重绘(P, "ab"), "上方向键不理"},
           {"\x1b[B", 重绘(P, "ab"), "下方向键不理"},
           {"\x1b[D", 重绘(P, "ab"), "左方向键不理"},
           {"\x01", 重绘(P, "ab"), "Ctrl-A 不理"},
           {"\x1b[1;5C", 重绘(P, "ab"), "带修饰的右方向键不理"},
           {"\x1b[C", "\a" + 重绘(P, "ab"), "没有候选时右方向键响铃"},
           {"\x05", "\a" + 重绘(P, "ab"), "没有候选时 Ctrl-E 响铃"},
           {"\t", "\a" + 重绘(P, "ab"), "没有候选时 Tab 响铃"},
           {"\x7f", 重绘(P, "a"), "退格"},
           {"中", 重绘(P, "a中"), ""},
           {"\x7f", 重绘(P, "a"), "退格删掉整个汉字"},
           {"\x08", 重绘(P, ""), "BS 也是退格"},
           {"\x7f", 重绘(P, ""), "空行上退格"},
           {"a", 重绘(P, "a"), ""},
           {"b", 重绘(P, "ab"), ""},
           {"\x03", 重绘(P, "ab") + "^C\n" + 重绘(场景.提示(130), ""), "Ctrl-C：^C，新提示带 130"},
           {"\r", 重绘(场景.提示(130), "") + "\n" + 重绘(P, ""), "空行回车：状态 0"},
       }) {
    会话.送(步.键);
    // Waiting for the full redraw before sending the next key keeps the output of two keys from
    // mixing.
    会话.期望输出(步.期望, 步.说明);
  }
  会话.送("x");
  会话.期望输出(重绘(P, "x"));
  会话.送("y");
  会话.期望输出(重绘(P, "xy"));
  会话.送("\r");
  会话.期望输出(重绘(P, "xy") + "\n", "回车：行留在屏幕上，光标到下一行");
  // Of the error message just this part is fixed; the rest of its line is skipped, and exact
  // comparison resumes at the next prompt.
  会话.跳过到("找不到命令：xy");
  会话.跳过到("\n");
  会话.期望输出(重绘(场景.提示(127), ""), "127 的提示是红的");
  会话.送("\x04");
  会话.期望输出(重绘(场景.提示(127), "") + "\n", "空行 Ctrl-D 结束");
  // Leaving with Ctrl-D passes on the status of the last command, here 127 for the unknown one.
  EXPECT_EQ(会话.等结束(), 127);
}

TEST(按键循环, 候选窗口的字节) {
  编辑场景 场景;
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  auto 五 = 场景.列出("五"), 十二 = 场景.列出("十二");
  // Typing j after 五/ is expected to narrow the five names to these three, kept in directory
  // order.
  std::vector<std::string> 甲;
  for (auto &名 : 五)
    if (名.starts_with("甲")) 甲.push_back(名);
  会话.期望输出(重绘(P, ""));
  会话.送("cat ");
  // Four keys were sent at once, so the redraws in between are skipped and just the last one is
  // awaited.
  会话.跳过到(重绘(P, "cat "));
  会话.送("五");
  会话.期望输出(重绘(P, "cat 五", {"五/"}, 0, 0, 1, 1), "命令位置之后的词是路径");
  会话.送("/");
  // The numbers are selected row, selected index from 0, total and region height; here the first
  // row is selected and shows 1/5.
  会话.期望输出(重绘(P, "cat 五/", 加前缀("五/", 五), 0, 0, 5, 5), "五个候选");
  会话.送("\t");
  会话.期望输出(重绘(P, "cat 五/", 加前缀("五/", 五), 1, 1, 5, 5), "Tab 移到第二个");
  会话.送("j");
  会话.期望输出(重绘(P, "cat 五/j", 加前缀("五/", 甲), 0, 0, 3, 5), "五个之后三个：区域仍是五行，选中回到第一个");
  会话.送("\t");
  会话.期望输出(重绘(P, "cat 五/j", 加前缀("五/", 甲), 1, 1, 3, 3), "上次只见三行：区域三行");
  会话.送("\x05");
  std::string 填入 = "cat 五/" + 甲[1] + " ";
  // No candidates remain, but three rows are still cleared because the previous window showed
  // three.
  会话.期望输出(重绘(P, 填入, {}, 0, 0, 0, 3), "Ctrl-E 填入第二个，后面加空格");
  会话.送("\x03");
  会话.期望输出(重绘(P, 填入) + "^C\n" + 重绘(场景.提示(130), ""));
  P = 场景.提示(130);
  会话.送("cat 十二/");
  // These bytes are the tail of a redraw with a region, so matching them leaves nothing of that
  // redraw unread.
  会话.跳过到("A\r" + P + "cat 十二/");
  // Ten Tabs move the selection from 1/12 to 11/12, crossing two page boundaries on the way.
  for (int i = 1; i <= 10; ++i) {
    会话.送("\t");
    会话.跳过到(std::to_string(i + 1) + "/12");
    会话.跳过到("A\r" + P + "cat 十二/");
  }
  会话.送("\t");
  // Index 11 lies on the page starting at 10, in row 1. That page has two names, but the region
  // stays five rows high to clear the full page shown at some point before it.
  会话.期望输出(重绘(P, "cat 十二/", 加前缀("十二/", 十二, 10), 1, 11, 12, 5), "十二个里选中第十二个：第二页两行");
  // Ten files vanish while index 11 is selected. The next key makes the editor list again, and the
  // old index no longer fits the two that remain.
  for (size_t i = 2; i < 十二.size(); ++i) std::remove(场景.本地.下("十二/" + 十二[i]).c_str());
  会话.送("\x1b[A");
  会话.期望输出(重绘(P, "cat 十二/", 加前缀("十二/", {十二[0], 十二[1]}), 0, 0, 2, 5), "列表变短：选中从头来");
  会话.送("\x1b[C");
  会话.期望输出(重绘(P, "cat 十二/" + 十二[0] + " ", {}, 0, 0, 0, 2), "右方向键填入");
  会话.送("\x03");
  会话.跳过到("^C\n");
  // 空格后 Tab 列出当前目录；没有这样的条目时第二次 Tab 响铃。
  会话.跳过到(重绘(P, ""));
  会话.送("ls ");
  会话.跳过到(重绘(P, "ls "));
  // kong is plain ASCII and so left out; that leaves 五 and 十二, both directories, hence the slash
  // added below.
  auto 顶层 = 场景.列出("");
  std::vector<std::string> 顶层候选;
  for (auto &名 : 顶层) 顶层候选.push_back(名 + "/");
  会话.送("\t");
  会话.期望输出(重绘(P, "ls ", 顶层候选, 0, 0, 2, 2), "空格后 Tab 列出当前目录");
  会话.送("\t");
  会话.期望输出(重绘(P, "ls ", 顶层候选, 1, 1, 2, 2), "再按 Tab 移到第二个");
  会话.送("\x03");
  会话.跳过到("^C\n" + 重绘(P, ""));
  会话.送("cd kong\r");
  std::string K = 场景.提示(0, 场景.本地.下("kong"));
  会话.跳过到(重绘(K, ""));
  会话.送("ls ");
  会话.跳过到(重绘(K, "ls "));
  会话.送("\t");
  会话.期望输出(重绘(K, "ls "), "没有非 ASCII 条目：第一次 Tab 什么也不列");
  会话.送("\t");
  会话.期望输出("\a" + 重绘(K, "ls "), "第二次 Tab 响铃");
  // Three backspaces empty "ls " first, because Ctrl-D is ignored on a line with text. The status
  // is 0 from the cd.
  会话.送("\x7f\x7f\x7f\x04");
  EXPECT_EQ(会话.等结束(), 0);
}

TEST(按键循环, 坏模式之后照常编辑) {
  编辑场景 场景;
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  会话.期望输出(重绘(P, ""));
  // With output processing off, a newline would no longer return to the first column, and the \r\n
  // that 期望输出 looks for would not appear.
  会话.送("stty -opost -echo\r");
  会话.跳过到(重绘(P, "stty -opost -echo") + "\n");
  会话.期望输出(重绘(P, ""), "下一个提示");
  EXPECT_TRUE(会话.终端设置().c_oflag & OPOST) << "编辑时输出后处理也得开着";
  会话.送("cat 五");
  会话.跳过到(重绘(P, "cat "));
  会话.期望输出(重绘(P, "cat 五", {"五/"}, 0, 0, 1, 1), "候选行照样回到行首");
  会话.送("\x03");
  会话.跳过到("^C");
  会话.跳过到(重绘(场景.提示(130), ""));
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 130);
}

// 折行：看屏幕，不看字节。提示宽 w，终端宽 C；编辑行宽 C − 1、C、C + 1，以及跨过行末的「中」。
TEST(按键循环, 折行后的屏幕) {
  编辑场景 场景;
  constexpr int C = 60;
  伪终端会话 会话(20, C, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  std::string 可见提示 = 场景.本地.路径 + " ❯ ";
  int w = 禾语终端::交互编辑::显示::显示宽度(可见提示);
  // Leaves room for at least a few typed letters, since the rows below are built from C − 1 − w
  // and more x characters.
  ASSERT_LT(w, C - 4);
  会话.期望输出(重绘(P, ""));
  std::string 文本;
  auto 打到宽 = [&](int 宽) {
    // The text is plain x, so its byte count equals its width: with w = 30, reaching 59 takes 29
    // letters. The second loop backspaces down when the target is smaller.
    while (w + static_cast<int>(文本.size()) < 宽) {
      文本 += "x";
      会话.送("x");
      会话.跳过到(P + 文本);
    }
    while (w + static_cast<int>(文本.size()) > 宽) {
      文本.pop_back();
      会话.送("\x7f");
      会话.跳过到(P + 文本);
    }
  };
  auto 首行 = [&](int 宽) { return 可见提示 + std::string(static_cast<size_t>(宽 - w), 'x'); };
  打到宽(C - 1);
  EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{首行(C - 1)}));
  打到宽(C);
  // A line exactly C wide must stay one row, with no empty second row on the screen.
  EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{首行(C)}));
  打到宽(C + 1);
  EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{首行(C), "x"}));
  打到宽(C + 5);
  打到宽(C - 1);
  EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{首行(C - 1)})) << "缩回一行后下一行清干净";
  会话.送("中");
  // One column is left at C − 1 and 中 needs two, so the editor is expected to write a space into
  // the last column before the character.
  会话.跳过到(P + 文本 + " 中");
  EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{首行(C - 1), "中"})) << "放不下的宽字符挪到下一行";
  会话.送("中");
  会话.跳过到(P + 文本 + " 中中");
  会话.送("\x7f\x7f");
  会话.跳过到(P + 文本);
  EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{首行(C - 1)}));
  // 停着时外壳另起一行写了字，继续后在光标所在的新行重画，不往上盖掉那行字。
  打到宽(C + 5);
  会话.发信号(SIGTSTP);
  ASSERT_EQ(会话.等事件(), 'S');
  会话.发信号(SIGCONT);
  ASSERT_EQ(会话.等事件(), 'C');
  // The redraw starts with a carriage return straight after the message, with no move up; moving
  // up would overwrite the two old rows or the message.
  会话.跳过到(std::string(伪终端会话::停下消息) + "\r" + 逃 + "[2K" + P);
  EXPECT_EQ(会话.屏幕(), (std::vector<std::string>{首行(C), "xxxxx", "已停下", 首行(C), "xxxxx"}));
  结束(会话, 场景);
}

TEST(按键循环, 候选行截成一行) {
  编辑场景 场景;
  mkdir(场景.本地.下("长").c_str(), 0755);
  // Thirty characters of two columns each make 60, more than the 50 columns available.
  std::string 长名 = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  写入(场景.本地.下("长/" + 长名), "");
  写入(场景.本地.下("长/短名"), "");
  constexpr int C = 50;
  伪终端会话 会话(20, C, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  会话.期望输出(重绘(P, ""));
  会话.送("cat 长/");
  会话.跳过到("A\r" + P + "cat 长/");
  auto 屏 = 会话.屏幕();
  ASSERT_EQ(屏.size(), 3u);
  // Directory order decides which name comes first, so both rows are checked and the ellipsis is
  // required just where the long name stands.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_LE(禾语终端::交互编辑::显示::显示宽度(屏[i]), C) << 屏[i];
    if (屏[i].find("一二三") != std::string::npos) {
      EXPECT_NE(屏[i].find("…"), std::string::npos) << 屏[i];
    }
  }
  // The counter has to survive even when the selected row is the shortened one.
  EXPECT_TRUE(屏[1].ends_with("1/2")) << 屏[1];
  结束(会话, 场景);
}

// 窄终端：提示自己就折成两行。折着的行退格后末行清到行尾，删掉的字不留在屏幕上。
TEST(按键循环, 窄终端上折行的退格) {
  编辑场景 场景;
  constexpr int C = 20;
  伪终端会话 会话(20, C, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  std::string 可见提示 = 场景.本地.路径 + " ❯ ";
  // The case makes sense only if the prompt alone passes 20 columns; otherwise the early keys
  // would not test a folded line.
  ASSERT_GT(禾语终端::交互编辑::显示::显示宽度(可见提示), C);
  会话.跳过到(P);
  std::string 文本;
  // The text grows to 13 letters and shrinks to 10, with one backspace early on, and the screen is
  // compared after every key.
  for (const char *键 : {"a", "b", "c", "\x7f", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "\x7f", "\x7f",
                         "\x7f"}) {
    if (std::string(键) == "\x7f") 文本.pop_back();
    else 文本 += 键;
    会话.送(键);
    会话.跳过到(P + 文本);
    EXPECT_EQ(会话.屏幕(), 折成行(可见提示 + 文本, C)) << "送了 " << 可读字节(键) << " 之后";
  }
  结束(会话, 场景);
}

// 窗口宽窄变了：tmux 里的真终端会重排折行，编辑器跟着重画。
TEST(按键循环, 窗口变宽窄后重画) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "没有 tmux";
  编辑场景 场景;
  // A socket inside the scene's directory gives this test a tmux server of its own, apart from one
  // the user may be running.
  std::string 套接字 = 场景.本地.下("tmux套接字");
  std::string 命令前缀 = "LANG=C.UTF-8 tmux -u -S '" + 套接字 + "' ";
  std::string 环境 = "env -i PATH='" + 场景.程序.路径 + ":/usr/bin:/bin' HOME='" + 场景.本地.路径 + "' ";
  // The empty configuration and env -i keep the user's tmux settings and environment from changing
  // the result.
  ASSERT_EQ(std::system((命令前缀 + "-f /dev/null new-session -d -x 60 -y 20 -c '" + 场景.本地.路径 + "' \"" + 环境 +
                         HYSH_PATH + "\"")
                            .c_str()),
            0);
  auto 屏幕 = [&] {
    std::string 文件 = 场景.本地.下("屏");
    if (std::system((命令前缀 + "capture-pane -p > '" + 文件 + "'").c_str()) != 0) return std::vector<std::string>{};
    std::vector<std::string> 行们;
    std::string 内容 = 读出(文件), 行;
    for (char c : 内容) {
      // Trailing blanks and, below, empty rows at the end are dropped, so that the result compares
      // directly with 折成行.
      if (c == '\n') {
        while (!行.empty() && 行.back() == ' ') 行.pop_back();
        行们.push_back(行), 行.clear();
      } else {
        行 += c;
      }
    }
    while (!行们.empty() && 行们.back().empty()) 行们.pop_back();
    return 行们;
  };
  std::string 可见提示 = 场景.本地.路径 + " ❯ ";
  // 总宽 75：60 与 40 列时两行、100 列时一行，都不正好停在行末。
  std::string 文本(75 - static_cast<size_t>(禾语终端::交互编辑::显示::显示宽度(可见提示)), 'x');
  std::string 全行 = 可见提示 + 文本;
  auto 等屏幕 = [&](const std::vector<std::string> &期望) {
    std::vector<std::string> 实际;
    // tmux redraws in its own time, so the screen is polled up to 200 times with 20 ms between; a
    // mismatch is reported only after the last try.
    for (int i = 0; i < 200; ++i) {
      实际 = 屏幕();
      if (实际 == 期望) return;
      usleep(20000);
    }
    EXPECT_EQ(实际, 期望);
  };
  auto 切成 = [&](int 列) { return 折成行(全行, 列); };
  // The prompt ends in a space, which 屏幕 trims, so it is cut off here too.
  等屏幕({可见提示.substr(0, 可见提示.size() - 1)});
  ASSERT_EQ(std::system((命令前缀 + "send-keys " + 文本).c_str()), 0);
  等屏幕(切成(60));
  ASSERT_EQ(std::system((命令前缀 + "resize-window -x 40").c_str()), 0);
  等屏幕(切成(40));
  ASSERT_EQ(std::system((命令前缀 + "resize-window -x 100").c_str()), 0);
  等屏幕(切成(100));
  ASSERT_EQ(std::system((命令前缀 + "send-keys C-c C-d").c_str()), 0);
  // The result is ignored because the server may already have gone along with its last session.
  std::system((命令前缀 + "kill-server 2>/dev/null").c_str());
}

// 原始模式期间的信号：终止类信号恢复终端设置后照默认动作死去；挂起时恢复、继续时回到原始模式并重画。
TEST(按键循环, 终止信号恢复终端设置) {
  for (int 信号 : {SIGTERM, SIGHUP}) {
    编辑场景 场景;
    伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径);
    std::string P = 场景.提示();
    会话.期望输出(重绘(P, ""));
    会话.送("a");
    会话.期望输出(重绘(P, "a"));
    ASSERT_TRUE(是原始模式(会话.终端设置()));
    会话.发信号(信号);
    // SIGTERM (15) gives 143. The next check makes sure this was death by the signal and not an
    // ordinary exit with the same number.
    EXPECT_EQ(会话.等结束(), 128 + 信号) << strsignal(信号);
    EXPECT_TRUE(会话.被信号终止());
    EXPECT_FALSE(是原始模式(会话.终端设置())) << strsignal(信号);
  }
}

// 交互外壳自己不理 SIGINT 与 SIGQUIT，它启动的程序却照样能被 Ctrl-C 结束。
// 子程序用 cat：它回显了一行就一定在读终端，Ctrl-C 不会落在派生与执行之间。
TEST(按键循环, 外壳不理中断与退出信号) {
  编辑场景 场景;
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  会话.期望输出(重绘(P, ""));
  // Both signals go to hysh alone, before any command runs; the cat that follows works only if the
  // shell survived them.
  会话.发信号(SIGINT);
  会话.发信号(SIGQUIT);
  会话.送("cat");
  会话.跳过到(P + "cat");
  会话.送("\r");
  会话.跳过到(P + "cat\n");
  会话.送("一行\r");
  // The first 一行 is the terminal's echo and the second is what cat wrote, so cat is known to be
  // reading.
  会话.跳过到("一行\n一行\n");
  结束(会话, 场景);
}

// 启动时就忽略 SIGINT（如被 nohup 启动）：程序也照样忽略，Ctrl-C 结束不了 cat，Ctrl-D 才行。
TEST(按键循环, 本来忽略的中断程序也忽略) {
  编辑场景 场景;
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径, {SIGINT});
  std::string P = 场景.提示();
  会话.期望输出(重绘(P, ""));
  会话.送("cat\r");
  会话.跳过到(P + "cat\n");
  会话.送("一行\r");
  会话.跳过到("一行\n一行\n");
  // Ctrl-C reaches cat as an ignored SIGINT, so the line after it is still echoed and copied.
  会话.送("\x03二行\r");
  会话.跳过到("二行\n二行\n");
  // At the start of a line Ctrl-D ends the input of cat, which exits with 0; the second one, at
  // the prompt, ends hysh.
  会话.送("\x04");
  会话.跳过到(重绘(P, ""));
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 0);
}

TEST(按键循环, 挂起与继续) {
  编辑场景 场景;
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径);
  std::string P = 场景.提示();
  会话.期望输出(重绘(P, ""));
  会话.送("a");
  会话.期望输出(重绘(P, "a"));
  ASSERT_TRUE(是原始模式(会话.终端设置()));
  会话.发信号(SIGTSTP);
  ASSERT_EQ(会话.等事件(), 'S');
  EXPECT_FALSE(是原始模式(会话.终端设置())) << "停着时终端是原来的设置";
  会话.发信号(SIGCONT);
  ASSERT_EQ(会话.等事件(), 'C');
  // The message is compared first and the redraw must follow with nothing between, so a stray
  // cursor movement would fail here.
  会话.期望输出(伪终端会话::停下消息);
  会话.期望输出(重绘(P, "a"), "继续后重画");
  EXPECT_TRUE(是原始模式(会话.终端设置()));
  // One more key shows that input still works and that the text typed before the stop was kept.
  会话.送("b");
  会话.期望输出(重绘(P, "ab"));
  结束(会话, 场景);
}
