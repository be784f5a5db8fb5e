// 外壳端到端：在临时目录里放中文名的小脚本，控制 PATH，运行构建出的 hysh。
#include "禾语终端/入口.hpp"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <tuple>

#include "测试/系统测试辅助.hpp"
#include "测试/禾语终端/交互编辑/伪终端会话.hpp"
#include "禾语终端/程序解析.hpp"
#include "运行时支持库/原生/拼音.hpp"

namespace {
// 打印自己的名字和每个参数（方括号围住）的脚本。
void 报名脚本(const std::string &路径, const std::string &名) {
  // Runs the built hysh as a child process against temporary directories of small scripts with
  // Chinese names and compares standard output, standard error and exit status. 外壳场景 builds the
  // common set and fixes PATH and HOME; tables of 外壳例 go through 逐例检查, which fills in the
  // placeholders and sends each case with -c or through a pipe. Tests of signals or descriptor
  // limits fork by hand, those of the prompt use a pseudo-terminal, and a few apply runtime
  // definitions inside the test process. The current directory and HOME are changed through guard
  // objects.
  写入(路径, "#!/bin/sh\nprintf '%s' '" + 名 + "'\nfor a in \"$@\"; do printf ' [%s]' \"$a\"; done\necho\n", 0755);
}

// The shell lists ambiguous matches in readdir order, which depends on the file system, so the
// expected text is built by reading the same directory instead of fixing an order.
std::string 按列出次序连接(const std::string &目录, const std::vector<std::string> &名称们) {
  std::string r;
  DIR *d = opendir(目录.c_str());
  while (struct dirent *e = readdir(d))
    for (auto &n : 名称们)
      if (n == e->d_name) r += (r.empty() ? "" : "，") + n;
  closedir(d);
  return r;
}

std::string 替换全部(std::string s, const std::string &旧, const std::string &新) {
  // The search resumes after the inserted text, so a replacement that contains 旧 cannot loop. 旧
  // must not be empty, since an empty string is found at every position.
  for (size_t p = 0; (p = s.find(旧, p)) != std::string::npos; p += 新.size()) s.replace(p, 旧.size(), 新);
  return s;
}

// 本地目录：终端、组队、中华、参数（可执行），笔记（不可执行），文档/、中文/、子/删掉（删自己所在目录）、
// 被打断（被 SIGINT 结束）、被退出（被 SIGQUIT 结束）。程序目录：中文、钟。
class 外壳场景 {
 public:
  外壳场景() : 本地("外壳"), 程序("外壳") {
    chmod(本地.路径.c_str(), 0755);
    // The test with unreadable directories may run hysh as user 65534, which must be able to read
    // and enter this directory.
    chmod(程序.路径.c_str(), 0755);
    报名脚本(本地.下("终端"), "终端");
    报名脚本(本地.下("组队"), "组队");
    报名脚本(本地.下("中华"), "中华");
    写入(本地.下("参数"), "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n", 0755);
    写入(本地.下("笔记"), "#!/bin/sh\necho 不该运行\n", 0644);
    // The sleep is reached only if the signal did not end the script, which would then finish
    // normally and fail the test.
    写入(本地.下("被打断"), "#!/bin/sh\nkill -INT $$\nsleep 5\n", 0755);
    写入(本地.下("被退出"), "#!/bin/sh\nulimit -c 0\nkill -QUIT $$\nsleep 5\n", 0755);
    mkdir(本地.下("文档").c_str(), 0755);
    mkdir(本地.下("中文").c_str(), 0755);
    mkdir(本地.下("子").c_str(), 0755);
    写入(本地.下("子/删掉"), "#!/bin/sh\ncd .. && rm -rf 子\n", 0755);
    // 中文 is a program here and a plain directory in 本地, so the name alone can mean either and the
    // cases can tell which one was chosen.
    报名脚本(程序.下("中文"), "中文");
    报名脚本(程序.下("钟"), "钟");
  }
  // 期望文本里的 {本地}、{程序}、{zd}、{zhong}（按列出次序的「终端，组队」「终端，中华」）换成实际的。
  std::string 展开(const std::string &s) const {
    std::string r = 替换全部(替换全部(s, "{本地}", 本地.路径), "{程序}", 程序.路径);
    r = 替换全部(r, "{zd}", 按列出次序连接(本地.路径, {"终端", "组队"}));
    return 替换全部(r, "{zhong}", 按列出次序连接(本地.路径, {"终端", "中华"}));
  }
  std::map<std::string, std::string> 环境() const {
    // HOME is a subdirectory of 本地, so a move to the home directory shows up as a different path
    // from staying put.
    return {{"PATH", 程序.路径 + ":/usr/bin:/bin"}, {"HOME", 本地.下("文档")}};
  }
  进程结果 运行(const std::vector<std::string> &实参, const std::string &输入 = "",
                std::map<std::string, std::string> 加环境 = {}) const {
    切换目录 进入(本地.路径);
    auto 环境值 = 环境();
    // Entries in 加环境 replace those of the scene: an empty PATH given there is an empty PATH for
    // hysh, not an addition.
    for (auto &[k, v] : 加环境) 环境值[k] = v;
    return 运行hysh(实参, 环境值, 输入);
  }
  临时目录 本地, 程序;
};

struct 外壳例 {
  std::string 输入;  // -c 的命令行，或管道输入
  std::string 标准输出, 标准错误;
  int 状态;
};

void 逐例检查(const 外壳场景 &场景, const std::vector<外壳例> &例们, bool 管道) {
  for (const auto &e : 例们) {
    进程结果 r = 管道 ? 场景.运行({}, 场景.展开(e.输入)) : 场景.运行({"-c", 场景.展开(e.输入)});
    EXPECT_EQ(r.标准输出, 场景.展开(e.标准输出)) << e.输入;
    EXPECT_EQ(r.标准错误, 场景.展开(e.标准错误)) << e.输入;
    EXPECT_EQ(r.状态, e.状态) << e.输入;
  }
}

std::string 用法文本() { return std::string(串字节(禾语终端::入口::用法), 串长度(禾语终端::入口::用法)); }
}  // namespace

// --help 逐行写出用法；内建命令各行说的三个名字都做同一件事。
TEST(外壳入口, 用法文本) {
  进程结果 r = 运行hysh({"--help"});
  EXPECT_EQ(r.状态, 0);
  EXPECT_EQ(r.标准错误, "");
  EXPECT_EQ(r.标准输出, 用法文本() + "\n");
  std::vector<std::string> 行们;
  for (size_t 起 = 0, 止; (止 = 用法文本().find('\n', 起)) != std::string::npos; 起 = 止 + 1)
    行们.push_back(用法文本().substr(起, 止 - 起));
  const std::vector<std::string> 期望 = {
      "禾语终端",
      "",
      "用法：",
      "  hysh",
      "  hysh -c 「命令行」",
      "",
      "命令名可以是程序的原名、无调全拼、拼音首字母或唯一拼音前缀。",
      "当前目录优先于 PATH。有多个拼音匹配时会列出候选，不会猜测。",
      "所有含非 ASCII 字符的本地文件及目录均可作模糊候选；纯 ASCII 名称不显示。",
      "Tab 显示或切换候选，Ctrl-E 或右方向键填入候选；Enter 始终执行当前命令。",
      "空格后按 Tab 会列出当前目录候选；所有命令的文件与目录补全规则相同。",
      "直接执行目录名等同于切换目录；本地可执行文件可直接按名称运行，无需写 ./。",
      "",
      "内建命令：",
      "  切换【目录】    也可写 cd 或 qiehuan",
      "  目录            也可写 pwd 或 mulu",
      "  帮助            也可写 help 或 bangzhu",
      "  清屏            也可写 clear 或 qingping",
      "  退出【状态】    也可写 exit 或 tuichu",
  };
  ASSERT_EQ(行们, 期望);
  EXPECT_TRUE(用法文本().ends_with("\n"));
  // 「名【参数】    也可写 甲 或 乙」：三个名字带同样的参数，状态与两条输出流都一样。
  const std::string 参数们[] = {" /不存在的目录", "", "", "", " 7"};
  for (size_t i = 0; i < 5; ++i) {
    const std::string &行 = 行们[14 + i];
    // The name ends at 【 or at the first space, whichever comes first, so the search works for
    // lines without a parameter. From "  退出【状态】    也可写 exit 或 tuichu" come 退出, exit and tuichu.
    std::string 名 = 行.substr(2, std::min(行.find("【", 2), 行.find(' ', 2)) - 2);
    size_t 甲起 = 行.find("也可写 ") + std::strlen("也可写 "), 或 = 行.find(" 或 ", 甲起);
    std::string 甲 = 行.substr(甲起, 或 - 甲起), 乙 = 行.substr(或 + std::strlen(" 或 "));
    进程结果 本名 = 运行hysh({"-c", 名 + 参数们[i]});
    for (const std::string &别名 : {甲, 乙}) {
      进程结果 别 = 运行hysh({"-c", 别名 + 参数们[i]});
      EXPECT_EQ(别.状态, 本名.状态) << 别名;
      EXPECT_EQ(别.标准输出, 本名.标准输出) << 别名;
      EXPECT_EQ(别.标准错误, 本名.标准错误) << 别名;
    }
  }
}

TEST(外壳入口, 用法错误) {
  for (const auto &实参 : std::vector<std::vector<std::string>>{
           {"-c"}, {"-c", "目录", "x"}, {"--help", "x"}, {"-x"}, {"目录"}, {"-h"}, {"--help", "--help"}}) {
    进程结果 r = 运行hysh(实参);
    EXPECT_EQ(r.标准输出, "") << 实参[0];
    EXPECT_EQ(r.标准错误, "用法：hysh 【-c 「命令行」】\n") << 实参[0];
    EXPECT_EQ(r.状态, 2) << 实参[0];
  }
  // 六万个参数在一兆的堆里：读参数成列时会回收，取列的函数不能先于参数求出。
  std::vector<std::string> 许多;
  for (int i = 1; i <= 60000; ++i) 许多.push_back(std::to_string(i));
  进程结果 r = 运行hysh(许多, {{"HY_GC_INITIAL_HEAP_SIZE_MB", "1"}});
  EXPECT_EQ(r.标准错误, "禾语初始堆已设为 1.00 MB\n用法：hysh 【-c 「命令行」】\n");
  EXPECT_EQ(r.状态, 2);
}

TEST(外壳入口, 一次执行的命令行) {
  外壳场景 场景;
  std::string 用法 = 用法文本() + "\n";
  // A few rows show the search at work. 中端 does not exist but reads zhongduan and so runs 终端; zd
  // fits 终端 and 组队, so both are listed and nothing runs; zw passes over the directory 中文 in 本地 and
  // reaches the program on PATH. 退出 -1 gives 255 because an exit status keeps the low eight bits.
  逐例检查(场景,
           {
               {"", "", "", 0},
               {" \t　 ", "", "", 0},
               // 外部程序：原名、本地无需 ./、全拼、首字母、唯一前缀，本地优先，再查整个目录。
               {"终端 甲", "终端 [甲]\n", "", 0},
               {"./终端", "终端\n", "", 0},
               {"zhongduan", "终端\n", "", 0},
               {"ZHONGDUAN", "终端\n", "", 0},
               {"zhong-duan", "终端\n", "", 0},
               {"中端", "终端\n", "", 0},
               {"zhongd", "终端\n", "", 0},
               {"zd", "", "拼音有多个匹配：{zd}\n", 127},
               // 本地有多个匹配就到此为止，不再去 PATH 上找（那里的「钟」正是 zhong）。
               {"zhong", "", "拼音有多个匹配：{zhong}\n", 127},
               {"zw 1", "中文 [1]\n", "", 0},
               {"zhongw", "中文\n", "", 0},
               {"中文 x", "中文 [x]\n", "", 0},
               {"{程序}/中文", "中文\n", "", 0},
               {"ls -d /", "/\n", "", 0},
               {"xyz", "", "找不到命令：xyz\n", 127},
               {"！！", "", "找不到命令：！！\n", 127},
               {"笔记", "", "找不到命令：笔记\n", 127},
               {"./笔记", "", "不是可执行文件：./笔记\n", 127},
               {"./不存在", "", "不是可执行文件：./不存在\n", 127},
               {"文档 x", "", "找不到命令：文档\n", 127},
               // 消息里的名称与路径：控制字符写成 ^X，坏的 UTF-8 写成 U+FFFD；参数原样到达程序。
               {"xyz\x1b[2J", "", "找不到命令：xyz^[[2J\n", 127},
               {"\xff", "", "找不到命令：\xEF\xBF\xBD\n", 127},
               {"./笔\x1b记", "", "不是可执行文件：./笔^[记\n", 127},
               {"cd 不\x1b[8m存在", "", "无法切换到「不^[[8m存在」：No such file or directory\n", 1},
               {"参数 'a\x1b[2J\xff'", "[a\x1b[2J\xff]\n", "", 0},
               // 引号里的词原样到达程序，不展开。
               {"参数 'a b' \"c\\\"d\" e\\ f '' ~ $HOME * a\\;b", "[a b]\n[c\"d]\n[e f]\n[]\n[~]\n[$HOME]\n[*]\n[a;b]\n", "", 0},
               {"'abc", "", "命令行错误：单引号未闭合\n", 2},
               {"参数 \"abc", "", "命令行错误：双引号未闭合\n", 2},
               {"参数 \\", "", "命令行错误：命令行以反斜杠结尾\n", 2},
               // 内建命令的十五个名字。
               {"目录", "{本地}\n", "", 0},
               {"pwd 甲 乙", "{本地}\n", "", 0},
               {"mulu", "{本地}\n", "", 0},
               {"帮助", 用法, "", 0},
               {"help x", 用法, "", 0},
               {"bangzhu", 用法, "", 0},
               {"清屏", "\x1b[2J\x1b[H", "", 0},
               {"clear x", "\x1b[2J\x1b[H", "", 0},
               {"qingping", "\x1b[2J\x1b[H", "", 0},
               {"切换 文档", "", "", 0},
               {"cd 文档", "", "", 0},
               {"qiehuan /", "", "", 0},
               {"切换 a b", "", "切换：只能接受一个目录\n", 2},
               {"cd 不存在", "", "无法切换到「不存在」：No such file or directory\n", 1},
               {"切换 笔记", "", "无法切换到「笔记」：Not a directory\n", 1},
               {"切换 ~子", "", "无法切换到「~子」：No such file or directory\n", 1},
               {"切换 ~/不存在", "", "无法切换到「{本地}/文档/不存在」：No such file or directory\n", 1},
               {"退出", "", "", 0},
               {"exit 3", "", "", 3},
               {"tuichu abc", "", "", 0},
               {"退出 -1", "", "", 255},
               {"退出 1 2", "", "退出：最多接受一个状态码\n", 2},
               // 内建名的别的大小写不是内建命令。
               {"CD", "", "找不到命令：CD\n", 127},
               {"Exit", "", "找不到命令：Exit\n", 127},
               // 单独的目录名就是切换目录。
               {"文档", "", "", 0},
               {"..", "", "", 0},
               {"~", "", "", 0},
           },
           false);
}

TEST(外壳入口, 按词读的拼音找到程序) {
  if (!有拼音表) GTEST_SKIP() << "不带拼音表的构建";
  // PATH will hold just the empty 程序, so a match has to come from the current directory.
  临时目录 本地("外壳"), 程序("外壳");
  for (std::string 名 : {"银行对账", "重庆旅行", "音乐播放", "地图", "長城導覽"}) 报名脚本(本地.下(名), 名);
  // The characters 行, 重 and 乐 have more than one reading, and the whole word decides: 银行 is
  // yinhang, not yinxing, and 重庆 is chongqing, not zhongqing.
  const std::pair<std::string, std::string> 例[] = {
      {"yinhang", "银行对账"},  {"yhdz", "银行对账"},    {"cq", "重庆旅行"},  {"chongqing", "重庆旅行"},
      {"yinyue", "音乐播放"},   {"ditu", "地图"},        {"dt", "地图"},      {"changcheng", "長城導覽"},
      {"ccdl", "長城導覽"},
  };
  切换目录 进入(本地.路径);
  for (auto &[命令, 程序名] : 例) {
    进程结果 r = 运行hysh({"-c", 命令}, {{"PATH", 程序.路径}, {"HOME", 本地.路径}}, "");
    EXPECT_EQ(r.标准输出, 程序名 + "\n") << 命令;
    EXPECT_EQ(r.标准错误, "") << 命令;
    EXPECT_EQ(r.状态, 0) << 命令;
  }
}

// 台湾写法的 著、々、数字之后的量词、校正过的词按拼音找到；ü 打成 v 时照常找不到才当 u 再找，
// 照常就找得到的（lv报告 的 lv）不变。
TEST(外壳入口, 拼音的末一程找到程序) {
  if (!有拼音表) GTEST_SKIP() << "不带拼音表的构建";
  临时目录 本地("外壳"), 程序("外壳");
  for (std::string 名 : {"第3行统计", "第一行", "隨著音樂", "日々记录", "着丝点计数", "泊港", "旅行", "差旅报销", "lv报告"})
    报名脚本(本地.下(名), 名);
  for (std::string 名 : {"法律", "绿化"}) 报名脚本(程序.下(名), 名);
  struct 例 {
    std::string 命令, 输出, 错误;
    int 状态;
  };
  // Two rows show the retry. lvx starts no name as typed, so it is tried as lux and finds 旅行,
  // while lv already starts lv报告 and stops there. falv and lvhua find their programs on PATH
  // through the same retry. A name with ./ is taken literally, so ./lvxing fails.
  const 例 例们[] = {
      {"di3hangtongji", "第3行统计\n", "", 0},  {"d3htj", "第3行统计\n", "", 0},
      {"diyihang", "第一行\n", "", 0},          {"dyh", "第一行\n", "", 0},
      {"suizheyinyue", "隨著音樂\n", "", 0},    {"szyy", "隨著音樂\n", "", 0},
      {"ririjilu", "日々记录\n", "", 0},        {"rrjl", "日々记录\n", "", 0},
      {"zhuosidianjishu", "着丝点计数\n", "", 0}, {"bogang", "泊港\n", "", 0},
      {"lvxing", "旅行\n", "", 0},              {"LVXING", "旅行\n", "", 0},
      {"chailvbaoxiao", "差旅报销\n", "", 0},   {"clbx", "差旅报销\n", "", 0},
      {"falv", "法律\n", "", 0},                {"lvhua", "绿化\n", "", 0},
      {"luxing", "旅行\n", "", 0},              {"lv", "lv报告\n", "", 0},
      {"lvbaogao", "lv报告\n", "", 0},          {"lb", "lv报告\n", "", 0},
      {"lvx", "旅行\n", "", 0},                 {"nv", "", "找不到命令：nv\n", 127},
      {"lve", "", "找不到命令：lve\n", 127},    {"./lvxing", "", "不是可执行文件：./lvxing\n", 127},
  };
  切换目录 进入(本地.路径);
  for (auto &e : 例们) {
    进程结果 r = 运行hysh({"-c", e.命令}, {{"PATH", 程序.路径}, {"HOME", 本地.路径}}, "");
    EXPECT_EQ(r.标准输出, e.输出) << e.命令;
    EXPECT_EQ(r.标准错误, e.错误) << e.命令;
    EXPECT_EQ(r.状态, e.状态) << e.命令;
  }
}

TEST(外壳入口, 管道输入逐行执行) {
  外壳场景 场景;
  // The final status is that of the last line run, not of the worst one: xyz followed by an empty
  // line ends with 0, while xyz as an unterminated last line gives 127. 退出 stops the reading, so
  // the 目录 after it prints nothing.
  逐例检查(场景,
           {
               {"", "", "", 0},
               {"切换 文档\n目录\n", "{本地}/文档\n", "", 0},
               {"文档\n目录\n..\n目录\n/\n目录\n", "{本地}/文档\n{本地}\n/\n", "", 0},
               {"{本地}/文档\n目录\n", "{本地}/文档\n", "", 0},
               {"~\n目录\n", "{本地}/文档\n", "", 0},
               {"切换\n目录\n", "{本地}/文档\n", "", 0},
               {"qiehuan ~/\n目录\n", "{本地}/文档\n", "", 0},
               // 与 PATH 上程序同名的本地目录，单独输入时进目录。
               {"中文\n目录\n", "{本地}/中文\n", "", 0},
               {"切换 a b\n目录\n", "{本地}\n", "切换：只能接受一个目录\n", 0},
               {"zhongduan\r\n\nxyz", "终端\n", "找不到命令：xyz\n", 127},
               {"xyz\n\n", "", "找不到命令：xyz\n", 0},
               {"xyz\n退出\n目录\n", "", "找不到命令：xyz\n", 0},
               {"退出 1 2\n目录\n", "{本地}\n", "退出：最多接受一个状态码\n", 0},
               {"退出 7\nzhongduan\n", "", "", 7},
           },
           true);
}

TEST(外壳入口, 主目录未设时) {
  外壳场景 场景;
  切换目录 进入(场景.本地.路径);
  // 运行程序 can override variables but not remove them, so env -u takes HOME out again after 场景.环境()
  // has set it.
  进程结果 r = 运行程序({"/usr/bin/env", "-u", "HOME", HYSH_PATH}, 场景.环境(), "切换\n目录\n~\n");
  // 没有 HOME 时主目录是「.」：切换不动，单独的「~」也是切换到「.」。
  EXPECT_EQ(r.标准输出, 场景.本地.路径 + "\n");
  EXPECT_EQ(r.标准错误, "");
  EXPECT_EQ(r.状态, 0);
}

// 「~」的展开切换与补全共用：没有 HOME 时切换把主目录当「.」，补全不动路径；HOME 是空串时两处都换成空串。
TEST(外壳入口, 切换与补全的波浪号展开) {
  struct 例 {
    std::optional<std::string> 主目录;
    std::string 路径, 切换用, 补全用;
  };
  for (const 例 &e : std::vector<例>{{std::nullopt, "~", ".", "~"},
                                     {std::nullopt, "~/文档", "./文档", "~/文档"},
                                     {std::nullopt, "~用户", "~用户", "~用户"},
                                     {"", "~", "", ""},
                                     {"", "~/文档", "/文档", "/文档"},
                                     {"/家", "~", "/家", "/家"},
                                     {"/家", "~/", "/家/", "/家/"},
                                     {"/家/", "~/文档", "/家//文档", "/家//文档"},
                                     {"/家", "~用户/x", "~用户/x", "~用户/x"},
                                     {"/家", "~~", "~~", "~~"},
                                     {"/家", "a/~/b", "a/~/b", "a/~/b"},
                                     {"/家", "", "", ""}}) {
    临时环境变量 设("HOME", e.主目录);
    // The string is needed by two calls, and the first may collect, so it has to live in a kept
    // slot.
    保留格(0) = 串(e.路径);
    EXPECT_EQ(文本(应用(禾语终端::入口::展开主目录, {保留格(0)})), e.切换用) << e.主目录.value_or("（未设）") << " " << e.路径;
    EXPECT_EQ(文本(应用(禾语终端::程序解析::展开补全目录, {保留格(0)})), e.补全用) << e.主目录.value_or("（未设）") << " " << e.路径;
  }
  // 不带参数的切换去的主目录：HOME，没有时「.」。
  for (auto [主目录, 得] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "."}, {"", ""}, {"/家", "/家"}}) {
    临时环境变量 设("HOME", 主目录);
    EXPECT_EQ(文本(应用(禾语终端::入口::取主目录, {元})), 得) << 主目录.value_or("（未设）");
  }
}

TEST(外壳入口, PATH的几种形式) {
  外壳场景 场景;
  // 空的 PATH 条目指当前目录；没有 PATH 时用默认的几个目录。
  EXPECT_EQ(场景.运行({"-c", "zw"}, "", {{"PATH", "/不存在::" + 场景.程序.路径}}).标准输出, "中文\n");
  EXPECT_EQ(场景.运行({"-c", "zudui"}, "", {{"PATH", ""}}).标准输出, "组队\n");
  切换目录 进入(场景.本地.路径);
  进程结果 r = 运行程序({"/usr/bin/env", "-u", "PATH", HYSH_PATH, "-c", "ls -d /"}, {});
  EXPECT_EQ(r.标准输出, "/\n");
  EXPECT_EQ(r.状态, 0);
}

TEST(外壳入口, 读不了的目录不让外壳停下) {
  外壳场景 场景;
  临时目录 锁住("外壳");
  chmod(锁住.路径.c_str(), 0755);
  报名脚本(锁住.下("隐藏"), "隐藏");
  // Mode 0311 allows entering the directory and opening a file by name but not listing it. That is
  // why 终端 and 隐藏 still run by exact name, zw is found in 程序, and zhongduan is reported as not
  // found along with both unreadable directories.
  chmod(锁住.路径.c_str(), 0311);
  chmod(场景.本地.路径.c_str(), 0311);
  // 以普通用户运行：根用户读得了任何目录。
  std::vector<std::string> 前缀;
  if (geteuid() == 0) 前缀 = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  auto 运行 = [&](const std::string &命令行) {
    std::vector<std::string> 命令 = 前缀;
    命令.insert(命令.end(), {HYSH_PATH, "-c", 命令行});
    切换目录 进入(场景.本地.路径);
    return 运行程序(命令, {{"PATH", 锁住.路径 + ":" + 场景.程序.路径}, {"HOME", "/"}});
  };
  进程结果 r = 运行("zw");
  EXPECT_EQ(r.标准输出, "中文\n");
  EXPECT_EQ(r.状态, 0);
  r = 运行("终端");
  EXPECT_EQ(r.标准输出, "终端\n");
  r = 运行("隐藏");
  EXPECT_EQ(r.标准输出, "隐藏\n");
  // 找不到时说出读不了的目录（照读的先后，当前目录读两次也只说一次），不当它们是空的。
  r = 运行("zhongduan");
  EXPECT_EQ(r.标准错误, "找不到命令：zhongduan（无法读取文件夹「.」：" + std::string(std::strerror(EACCES)) +
                          "；无法读取文件夹「" + 锁住.路径 + "」：" + std::strerror(EACCES) + "）\n");
  EXPECT_EQ(r.状态, 127);
  chmod(场景.本地.路径.c_str(), 0755);
}

// 只开着 0、1、2，描述符上限为 4（ulimit -n 4）时运行 hysh -c 命令行：标准输出与状态。
static std::pair<std::string, int> 少描述符运行(const std::string &命令行, const std::string &搜索路径) {
  int 管道[2];
  if (pipe(管道) != 0) std::abort();
  std::string 环境项 = "PATH=" + 搜索路径;
  pid_t 子 = fork();
  if (子 == 0) {
    dup2(管道[1], 1);
    // Closes what the test process had open, including both pipe ends; descriptor 1 keeps the
    // write side. It comes before the limit, which leaves numbers 0 to 3 and therefore one free
    // descriptor.
    for (int fd = 3; fd < 4096; ++fd) close(fd);
    struct rlimit 上限{4, 4};
    setrlimit(RLIMIT_NOFILE, &上限);
    char *环境[] = {环境项.data(), nullptr};
    execle(HYSH_PATH, HYSH_PATH, "-c", 命令行.c_str(), static_cast<char *>(nullptr), 环境);
    _exit(126);
  }
  // While the parent held a write end, the read loop below would never see end of file.
  close(管道[1]);
  std::string 输出;
  char 块[256];
  for (ssize_t n; (n = read(管道[0], 块, sizeof 块)) > 0;) 输出.append(块, static_cast<size_t>(n));
  close(管道[0]);
  int 状态 = 0;
  waitpid(子, &状态, 0);
  return {输出, WIFEXITED(状态) ? WEXITSTATUS(状态) : 128 + WTERMSIG(状态)};
}

// 描述符只剩一个时目录照样读得出，按拼音照样找得到程序（链接到 echo：脚本的 sh 自己要描述符）。
TEST(外壳入口, 描述符快用完时照样列目录) {
  临时目录 本地("外壳"), 程序("外壳");
  symlink("/bin/echo", 本地.下("本地回显").c_str());
  symlink("/bin/echo", 程序.下("回显").c_str());
  切换目录 进入(本地.路径);
  // hx finds 回显 through PATH and bdhx finds 本地回显 in the current directory, so both kinds of
  // listing have to work with the one descriptor.
  for (const char *命令行 : {"hx 好", "bdhx 好"})
    EXPECT_EQ(少描述符运行(命令行, 程序.路径), std::make_pair(std::string("好\n"), 0)) << 命令行;
}

TEST(外壳入口, 当前目录被删后照常工作) {
  外壳场景 场景;
  // After 删掉 the shell stands in a removed directory, where getcwd fails, yet 目录 must still give
  // {本地}/子. Absolute commands, the not-found message and a move back to {本地} must work as usual.
  进程结果 r = 场景.运行({}, 场景.展开("切换 子\n删掉\n目录\n/bin/echo 中文 1\nxyz\n切换 {本地}\n目录\n"));
  EXPECT_EQ(r.标准输出, 场景.展开("{本地}/子\n中文 1\n{本地}\n"));
  EXPECT_EQ(r.标准错误, "找不到命令：xyz\n");
  EXPECT_EQ(r.状态, 0);
}

// 程序死于 SIGINT、SIGQUIT 时，-c 与管道输入的外壳不再读下去，自己也死于同一信号，调用者看得出来。
TEST(外壳入口, 程序被中断时不再读下去) {
  外壳场景 场景;
  for (auto [程序, 信号] : std::vector<std::pair<std::string, int>>{{"被打断", SIGINT}, {"被退出", SIGQUIT}}) {
    for (进程结果 r : {场景.运行({}, 程序 + "\n目录\n"), 场景.运行({"-c", 程序})}) {
      EXPECT_EQ(r.标准输出, "") << 程序;
      EXPECT_EQ(r.状态, 128 + 信号) << 程序;
      // The status alone is not enough: SIGINT gives 128 + 2 = 130, and a shell that exited
      // normally with 130 would look the same.
      EXPECT_TRUE(r.被信号终止) << 程序;
    }
  }
  // 自己以 130 退出的程序不是被中断：后面的命令照常执行。
  进程结果 r = 场景.运行({}, "sh -c 'exit 130'\n/bin/echo 还在\n");
  EXPECT_EQ(r.标准输出, "还在\n");
  EXPECT_EQ(r.状态, 0);
}

// 通过真的调用者：bash 的循环里，Ctrl-C（发给整个进程组的 SIGINT）结束了程序，也就结束了 bash。
TEST(外壳入口, 调用的外壳随中断停下) {
  int 出[2];
  ASSERT_EQ(pipe(出), 0);
  // The program prints ready once it runs, so the signal cannot come too early, and the word after
  // would show that bash went on with its list.
  std::string 脚本 = std::string(HYSH_PATH) + " -c \"sh -c 'echo ready; exec sleep 5'\"; echo after";
  pid_t 子 = fork();
  if (子 == 0) {
    setpgid(0, 0);
    // An ignored signal stays ignored across exec, so the dispositions are reset in case the test
    // process was started with them ignored.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    dup2(出[1], 1);
    close(出[0]);
    close(出[1]);
    execl("/bin/bash", "bash", "-c", 脚本.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  // The group is set in parent and child alike: whichever runs first, it exists before kill
  // addresses it.
  setpgid(子, 子);
  close(出[1]);
  std::string 输出;
  char 块[256];
  for (ssize_t n; 输出.find("ready\n") == std::string::npos && (n = read(出[0], 块, sizeof 块)) > 0;)
    输出.append(块, static_cast<size_t>(n));
  kill(-子, SIGINT);
  for (ssize_t n; (n = read(出[0], 块, sizeof 块)) > 0;) 输出.append(块, static_cast<size_t>(n));
  close(出[0]);
  int 状态 = 0;
  waitpid(子, &状态, 0);
  EXPECT_EQ(输出, "ready\n");
  // bash ends itself by SIGINT only when the command it waited for died of that signal, so hysh
  // must not turn it into an ordinary exit with 130.
  EXPECT_TRUE(WIFSIGNALED(状态) && WTERMSIG(状态) == SIGINT) << 状态;
}

// 命令的词里有空字节：系统调用只会看到它之前的部分，所以什么也不运行。
TEST(外壳入口, 含空字节的词被拒绝) {
  using namespace std::string_literals;
  外壳场景 场景;
  // The s suffix keeps the zero bytes; a plain literal would end at the first one. If the word
  // were cut there, 切换 would go to /tmp and 目录 would show it.
  进程结果 r = 场景.运行({}, "切换 /tmp\0/不存在\n目录\n/bin/echo a\0b\n"s);
  EXPECT_EQ(r.标准输出, 场景.展开("{本地}\n"));
  EXPECT_EQ(r.标准错误, "命令行错误：词里含有空字节\n命令行错误：词里含有空字节\n");
  EXPECT_EQ(r.状态, 2);
}

// 裸名先找 PATH：当前目录里的 ls 顶替不了 /usr/bin/ls，写 ./ls 才运行它。
TEST(外壳入口, 裸名先找PATH再找当前目录) {
  外壳场景 场景;
  写入(场景.本地.下("ls"), "#!/bin/sh\necho 本地的 ls\n", 0755);
  逐例检查(场景,
           {
               {"ls -d /", "/\n", "", 0},
               {"./ls", "本地的 ls\n", "", 0},
               {"终端", "终端\n", "", 0},
               {"zd", "", "拼音有多个匹配：{zd}\n", 127},
           },
           false);
}

// 本地与 PATH 上都有的名字：不管按原名、全拼、首字母还是前缀输入，运行的都是 PATH 上的；./名字 运行本地的。
TEST(外壳入口, 拼音落在与PATH同名的本地程序上时运行PATH的) {
  外壳场景 场景;
  报名脚本(场景.本地.下("备份照片"), "本地的备份照片");
  报名脚本(场景.程序.下("备份照片"), "PATH 的备份照片");
  std::vector<外壳例> 例们;
  for (std::string 名 : {"备份照片", "bfzp", "bf", "beifenzhaopian", "beifen"})
    例们.push_back({名, "PATH 的备份照片\n", "", 0});
  例们.push_back({"./备份照片", "本地的备份照片\n", "", 0});
  // 只在本地的照旧运行本地的。
  例们.push_back({"zhongduan", "终端\n", "", 0});
  逐例检查(场景, 例们, false);
}

// 内建命令与 --help 的输出写不出去（满了的设备、关掉的标准输出）：报一行，状态 1。
TEST(外壳入口, 写不出时报错) {
  struct 例 {
    std::vector<std::string> 实参;
    std::string 名;
  } 例们[] = {{{"-c", "目录"}, "目录"}, {{"-c", "帮助"}, "帮助"}, {{"-c", "清屏"}, "清屏"}, {{"--help"}, "hysh"}};
  struct 去处 {
    std::string 重定向, 说法;
  } 去处们[] = {{"> /dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
  for (const auto &e : 例们) {
    for (const auto &去 : 去处们) {
      // $0 carries the path of hysh and "$@" its arguments. exec puts hysh in the place of sh, so
      // the status comes from hysh itself, with just its standard output redirected.
      std::vector<std::string> 命令 = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + 去.重定向, HYSH_PATH};
      命令.insert(命令.end(), e.实参.begin(), e.实参.end());
      进程结果 r = 运行程序(命令);
      EXPECT_EQ(r.标准错误, e.名 + "：无法写出：" + 去.说法 + "\n") << e.名 << " " << 去.重定向;
      EXPECT_EQ(r.状态, 1) << e.名 << " " << 去.重定向;
    }
  }
}

// 父进程忽略 SIGCHLD（子进程继承这个处置）时，程序的状态照样等得到。
TEST(外壳入口, 启动时忽略SIGCHLD也等得到程序) {
  for (auto [命令, 状态] : std::vector<std::pair<std::string, int>>{{"true", 0}, {"sh -c 'exit 3'", 3}}) {
    // The ignored SIGCHLD survives execv. With it in force the kernel reaps children itself and
    // waiting fails with ECHILD, so the status 3 can be seen only if hysh changes the setting
    // before it starts the program.
    进程结果 r = 运行程序({"/usr/bin/python3", "-c",
                           "import os,signal,sys\nsignal.signal(signal.SIGCHLD, signal.SIG_IGN)\n"
                           "os.execv(sys.argv[1], [sys.argv[1], '-c', sys.argv[2]])",
                           HYSH_PATH, 命令});
    EXPECT_EQ(r.标准错误, "") << 命令;
    EXPECT_EQ(r.状态, 状态) << 命令;
  }
}

// —— 提示 ——

TEST(外壳入口, 提示的两种形式) {
  char 路径[4096];
  ASSERT_TRUE(getcwd(路径, sizeof 路径));
  std::string 当前 = 路径;
  {
    int 空设备 = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The form depends on whether descriptor 1 is a terminal. With /dev/null there are no colours
    // and the status 127 is left out.
    替换描述符 换(1, 空设备);
    EXPECT_EQ(文本(应用(禾语终端::入口::生成提示, {整数值(127)})), 当前 + " > ");
    close(空设备);
  }
  int 主端 = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(主端, 0);
  // The slave side can be opened only after grantpt and unlockpt. O_NOCTTY keeps the test process
  // from gaining a controlling terminal.
  grantpt(主端);
  unlockpt(主端);
  int 从端 = open(ptsname(主端), O_RDWR | O_NOCTTY | O_CLOEXEC);
  {
    替换描述符 换(1, 从端);
    EXPECT_EQ(文本(应用(禾语终端::入口::生成提示, {整数值(0)})), "\x1b[36m" + 当前 + "\x1b[0m ❯ ");
    EXPECT_EQ(文本(应用(禾语终端::入口::生成提示, {整数值(127)})), "\x1b[31m127 \x1b[36m" + 当前 + "\x1b[0m ❯ ");
  }
  close(从端);
  close(主端);
}

TEST(外壳入口, 终端上每轮先写提示) {
  外壳场景 场景;
  // 行编辑器进原始模式时丢掉预先敲入的输入：等提示出来再敲。
  伪终端会话 会话(24, 200, 场景.环境(), 场景.本地.路径);
  std::string 首个提示 = "\x1b[36m" + 场景.本地.路径 + "\x1b[0m ❯ ";
  会话.跳过到(首个提示);
  会话.送("xyz\r");
  会话.跳过到("找不到命令：xyz");
  会话.跳过到("\x1b[31m127 \x1b[36m" + 场景.本地.路径 + "\x1b[0m ❯ ");
  // Ctrl-D on an empty line ends the shell, which then exits with the status of the last command,
  // 127 from xyz.
  会话.送("\x04");
  EXPECT_EQ(会话.等结束(), 127);
}

// —— 一个命令行的上限（4 MiB）与失败时的出路 ——

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define 有地址消毒器 1
#endif
#endif

namespace {
constexpr size_t 四兆 = 4 << 20;
const std::string 过长消息 = "命令行错误：命令行超过 4 MiB（4194304 字节），整行不执行\n";

// 恰好 长 字节的一行：/bin/true 后面补空格。
std::string 补到(size_t 长) { return "/bin/true" + std::string(长 - 9, ' '); }

// 把 字节数 个 'x' 和一个换行写进 hysh 的标准输入（边写边读，测试进程不存下它们），给它的最大常驻内存（KB）。
long 读一长行的最大内存(size_t 字节数) {
  int 入[2];
  if (pipe(入) != 0) std::abort();
  pid_t 子 = fork();
  if (子 == 0) {
    int 空 = open("/dev/null", O_WRONLY);
    dup2(入[0], 0), dup2(空, 1), dup2(空, 2);
    // The child must drop its copy of the write end, or hysh would wait forever for end of file on
    // its own input.
    close(入[0]), close(入[1]);
    execl(HYSH_PATH, HYSH_PATH, static_cast<char *>(nullptr));
    _exit(126);
  }
  close(入[0]);
  const std::string 块(1 << 16, 'x');
  for (size_t 已写 = 0; 已写 < 字节数;) {
    ssize_t n = write(入[1], 块.data(), std::min(块.size(), 字节数 - 已写));
    if (n <= 0) break;
    已写 += static_cast<size_t>(n);
  }
  // The newline ends the long line and /bin/true follows, 11 bytes in all. Its status 0 becomes
  // the final one, which shows that hysh read on after the long line.
  [[maybe_unused]] ssize_t n = write(入[1], "\n/bin/true\n", 11);
  close(入[1]);
  int 状态;
  struct rusage 用量{};
  // wait4 reports the usage of this child alone, where getrusage for children would mix in earlier
  // tests.
  wait4(子, &状态, 0, &用量);
  EXPECT_TRUE(WIFEXITED(状态) && WEXITSTATUS(状态) == 0) << 状态;
  return 用量.ru_maxrss;
}
}  // namespace

// 管道上的行：至多 4 MiB（行尾的回车不算），更长的整行报错、状态 2，后面的行照常执行；末行没有换行也一样。
// 恰好 4 MiB 的行要分词、运行：压力构建里每个回收点都搬动这 4 MiB，只在普通构建里跑。
TEST(外壳入口, 过长的命令行被拒绝) {
  外壳场景 场景;
  std::vector<外壳例> 例们 = {
      {"/bin/echo 前\n" + std::string(5 << 20, 'x') + "\n/bin/echo 后\n", "前\n后\n", 过长消息, 0},
      {补到(四兆 + 1) + "\n/bin/echo 后\n", "后\n", 过长消息, 0},
      {"/bin/echo 前\n" + 补到(四兆 + 1), "前\n", 过长消息, 2},
  };
  // The carriage return is dropped before measuring, so the \r\n case is exactly 4,194,304 bytes
  // and is accepted.
  if (!压力回收) 例们.insert(例们.end(), {{补到(四兆) + "\n", "", "", 0}, {补到(四兆) + "\r\n", "", "", 0}});
  逐例检查(场景, 例们, true);
}

// 交互时编辑器交来的行也一样：执行命令行 拒绝超过 4 MiB 的行。
TEST(外壳入口, 执行命令行拒绝过长的行) {
  std::vector<std::tuple<size_t, int64_t, std::string>> 例们 = {{四兆 + 1, 2, 过长消息}};
  if (!压力回收) 例们.push_back({四兆, 0, ""});
  for (auto [长, 状态, 消息] : 例们) {
    保留格(0) = 串(补到(长));
    int64_t 得 = 0;
    EXPECT_EQ(截取输出(2, [&] { 得 = 取整数(应用(禾语终端::入口::执行命令行, {保留格(0)})); }), 消息) << 长;
    EXPECT_EQ(得, 状态) << 长;
  }
}

// 过长的行读掉丢弃、不存：读它时内存不随它增长（与只读一个短行的同一程序比）。
TEST(外壳入口, 读过长的行时内存不增长) {
  long 基线 = 读一长行的最大内存(10);
  long 长行 = 读一长行的最大内存(压力回收 ? (32u << 20) : (256u << 20));
  // ru_maxrss is in KB, so the margin is 16 MiB. Keeping the line would need at least 32 MiB even
  // in the smaller case, so a stored line fails the check.
  EXPECT_LT(长行, 基线 + 16 * 1024) << "基线 " << 基线 << " KB";
}

// 进程因失败而结束的各条出路：都报一行、状态非零，不会以上个状态悄悄退出。
TEST(外壳入口, 失败时的出路都报告且状态非零) {
  struct 例 {
    std::string 说明;
    std::vector<std::string> 命令;
    std::map<std::string, std::string> 环境;
    std::string 输入, 末行;
  };
  // The heap case uses a 3 MiB line: short enough not to be refused for its length, too big for a
  // heap held to 1 MB.
  std::vector<例> 例们 = {
      {"读不下去：标准输入是目录", {"/bin/sh", "-c", "exec \"$0\" < /", HYSH_PATH}, {}, "", "读取标准输入失败：Is a directory"},
      {"写不出去", {"/bin/sh", "-c", "exec \"$0\" --help > /dev/full", HYSH_PATH}, {}, "",
       "hysh：无法写出：No space left on device"},
      {"堆到了上限", {HYSH_PATH}, {{"HY_GC_INITIAL_HEAP_SIZE_MB", "1"}, {"HY_GC_MAX_HEAP_SIZE_MB", "1"}},
       补到(3 << 20) + "\n", "主堆空间已经用尽；请降低垃圾回收阈值，使回收更早发生"},
  };
  // 地址空间受限（消毒器构建要预留巨大的影子内存，不能这样跑）。
#if !defined(__SANITIZE_ADDRESS__) && !defined(有地址消毒器)
  例们.push_back({"堆建不起来", {"/bin/sh", "-c", "ulimit -v 1000000; exec \"$0\" -c /bin/true", HYSH_PATH},
                  {{"HY_GC_INITIAL_HEAP_SIZE_MB", "4000"}}, "", "无法初始化主堆"});
#endif
  for (const auto &e : 例们) {
    进程结果 r = 运行程序(e.命令, e.环境, e.输入);
    // Compares the end of the text because heap settings print lines of their own before the
    // failure.
    EXPECT_TRUE(r.标准错误.ends_with(e.末行 + "\n")) << e.说明 << "：" << r.标准错误;
    EXPECT_EQ(r.状态, 1) << e.说明;
  }
}
