// 程序目录、拼音解析、实时候选与路径补全（进程内，直接调用各定义）。
#include "禾语终端/程序解析.hpp"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <tuple>

#include "测试/系统测试辅助.hpp"
#include "标准库/数据结构/字符串术.hpp"

namespace {
using namespace 禾语终端::程序解析;

std::vector<std::string> 文本列(值 v) {
  std::vector<std::string> r;
  for (值 x : 列元素(v)) r.push_back(文本(x));
  return r;
}

// 候选列的某一项。
std::vector<std::string> 候选项列(值 v, 候选项 i) {
  // The enum value doubles as the position in the candidate tuple, so its values must stay in step
  // with the order used by 候选 below.
  std::vector<std::string> r;
  for (值 c : 列元素(v)) r.push_back(文本(元组元素(c, i)));
  return r;
}

值 候选(const std::string &路径, const std::string &名称, const std::string &拼音, const std::string &首字母) {
  return 元组(串(路径), 串(名称), 串(拼音), 串(首字母));
}

// 目录里这些名称按系统列出的次序排。
std::vector<std::string> 按列出次序(const std::string &目录, std::vector<std::string> 名称们) {
  // readdir promises no sorted order, so the expected order is read from the directory itself.
  // Names that are not in the directory drop out of the result.
  std::vector<std::string> r;
  DIR *d = opendir(目录.c_str());
  while (struct dirent *e = readdir(d))
    for (auto &n : 名称们)
      if (n == e->d_name) r.push_back(n);
  closedir(d);
  return r;
}

// Mode 0755 is what makes the file count as a program; 笔记, written with 0644 in the tests below,
// must stay out of the program list.
void 可执行脚本(const std::string &路径) { 写入(路径, "#!/bin/sh\nexit 0\n", 0755); }

// 回收一次（如同要进入宿主帧之上的一个帧），给出存活的槽位数。
uint64_t 存活槽位() {
  // The frame is laid directly above the host frame's slots, and all seven slots, G[0] to G[6],
  // are filled before the collector is told the frame has 7. After the collection the distance
  // from the start of the heap to the allocation pointer is what survived, so two readings can be
  // subtracted to get the growth between them.
  值 *G = 禾语栈开始 + 宿主帧槽数;
  G[0] = 栈指针值(禾语栈开始);
  G[1] = 元;
  G[2] = 整数值(1);
  G[3] = G[4] = G[5] = G[6] = 元;
  禾语_函数调用前垃圾回收(G, 7);
  return static_cast<uint64_t>(禾语_当前分配指针 - 当前堆);
}

// 目录 里建 个数 个中文名的空文件。
void 建许多文件(const std::string &目录, int 个数) {
  // The names need Chinese characters: a purely ASCII name such as README gets no path candidate,
  // and there would be nothing to rank.
  for (int i = 0; i < 个数; ++i) 写入(目录 + "/文件" + std::to_string(i) + "号", "");
}

// 照用户一个字一个字地敲，排 前缀 下的路径候选。
void 一个字一个字排(const std::string &前缀) {
  // The first four queries each extend the one before. "wjian" extends "wj" but not "wjh", so the
  // last step cannot simply narrow the result just before it.
  for (const char *查询 : {"", "w", "wj", "wjh", "wjian"}) {
    保留格(0) = 串(前缀 + 查询);
    应用(枚举路径候选, {保留格(0), 阴值});
  }
}
}  // namespace

TEST(程序解析, 按字符分隔) {
  // A text with n separators gives n + 1 pieces, empty ones included: "a:b:" gives a, b and an
  // empty piece, and an empty text gives one empty piece. The separator is a single character,
  // possibly of several bytes like "，"; the two-character "ab" splits nothing.
  struct 例 {
    std::string 分隔符, 文本;
    std::vector<std::string> 片;
  };
  for (const 例 &e : std::vector<例>{{":", "a::b", {"a", "", "b"}},
                                     {":", "", {""}},
                                     {":", ":", {"", ""}},
                                     {":", "a:b:", {"a", "b", ""}},
                                     {":", "/usr/bin", {"/usr/bin"}},
                                     {"，", "甲，乙，", {"甲", "乙", ""}},
                                     {"ab", "xaby", {"xaby"}}}) {
    保留格(0) = 串(e.分隔符);
    保留格(1) = 串(e.文本);
    EXPECT_EQ(文本列(应用(按字符分隔, {保留格(0), 保留格(1)})), e.片) << e.文本;
  }
}

TEST(程序解析, 是特殊目录) {
  for (const char *n : {".", ".."}) EXPECT_TRUE(取爻(应用(是特殊目录, {串(n)})));
  for (const char *n : {"", "...", "./", ".a", "a"}) EXPECT_FALSE(取爻(应用(是特殊目录, {串(n)}))) << n;
}

TEST(程序解析, 搜索目录) {
  {
    // An unset PATH and an empty one differ: unset falls back to three default directories, while
    // empty is split into one empty entry. In both cases "." comes first. Each setting sits in its
    // own block so that it ends before the next begins.
    临时环境变量 设("PATH", std::nullopt);
    EXPECT_EQ(文本列(应用(取搜索目录, {元})), (std::vector<std::string>{".", "/usr/local/bin", "/usr/bin", "/bin"}));
  }
  {
    临时环境变量 设("PATH", "");
    EXPECT_EQ(文本列(应用(取搜索目录, {元})), (std::vector<std::string>{".", ""}));
  }
  {
    临时环境变量 设("PATH", "/a::/b");
    EXPECT_EQ(文本列(应用(取搜索目录, {元})), (std::vector<std::string>{".", "/a", "", "/b"}));
  }
}

TEST(程序解析, 程序目录) {
  // 本地 becomes the current directory; 甲 and 乙 are reached through PATH.
  临时目录 本地("外壳"), 甲("外壳"), 乙("外壳");
  // "ab\x80" 的字符是 a 与 b\x80，首字节都不大于 127：名称是 ASCII 的，不进目录。
  for (const char *n : {"测试", "组队", "ls", "build.sh", "😀", "ab\x80"}) 可执行脚本(本地.下(n));
  写入(本地.下("笔记"), "不可执行\n", 0644);
  // A directory is not a program and does not claim its name either: the link 工具 in 乙, found
  // later, must still be listed.
  mkdir(本地.下("工具").c_str(), 0755);
  // 测试 also exists in 本地, which is searched first, so this copy is dropped and the candidate keeps
  // the path ./测试.
  可执行脚本(甲.下("测试"));
  可执行脚本(甲.下("程序"));
  // A link to an executable counts as a program under the link's own name and path, not the
  // target's.
  symlink(甲.下("程序").c_str(), 乙.下("工具").c_str());
  symlink("/不存在/的目标", 乙.下("悬空").c_str());
  mkdir(乙.下("目录名").c_str(), 0755);
  切换目录 进入(本地.路径);
  // The empty entry means the current directory again and must add no duplicates. A missing
  // directory and an entry that is a regular file contribute nothing and must not stop the search.
  临时环境变量 设("PATH", 甲.路径 + "::" + 乙.路径 + ":/不存在的目录:" + 本地.下("笔记"));
  值 目录 = 应用(枚举可执行程序, {元});
  // Directory order comes first and listing order second: three names from 本地, then one from 甲 and
  // one from 乙. The last two need no listing order because each of those directories yields a
  // single new name.
  std::vector<std::string> 期望名称 = 按列出次序(本地.路径, {"测试", "组队", "😀"});
  期望名称.push_back("程序");
  期望名称.push_back("工具");
  EXPECT_EQ(候选项列(目录, 名称项), 期望名称);
  std::vector<std::string> 期望路径;
  for (size_t i = 0; i < 3; ++i) 期望路径.push_back("./" + 期望名称[i]);
  期望路径.push_back(甲.下("程序"));
  期望路径.push_back(乙.下("工具"));
  EXPECT_EQ(候选项列(目录, 执行路径项), 期望路径);
  for (值 c : 列元素(目录)) {
    std::string 名称 = 文本(元组元素(c, 名称项));
    // The emoji is not ASCII, so it is listed, but it has no reading, and both pinyin fields stay
    // empty.
    if (名称 == "😀") {
      EXPECT_EQ(文本(元组元素(c, 无调拼音项)), "");
      EXPECT_EQ(文本(元组元素(c, 拼音首字母项)), "");
    }
    if (名称 == "测试") {
      EXPECT_EQ(文本(元组元素(c, 无调拼音项)), "ceshi");
      EXPECT_EQ(文本(元组元素(c, 拼音首字母项)), "cs");
    }
  }
}

TEST(程序解析, 空PATH读当前目录两次只收一次) {
  临时目录 本地("外壳");
  可执行脚本(本地.下("终端"));
  切换目录 进入(本地.路径);
  临时环境变量 设("PATH", "");
  // The directories searched here are "." and then "", both naming the current one. The first find
  // wins, so the path has the "./" form.
  EXPECT_EQ(候选项列(应用(枚举可执行程序, {元}), 执行路径项), (std::vector<std::string>{"./终端"}));
}

TEST(程序解析, 拼音匹配与筛选) {
  保留格(0) = 列({候选("./钟", "钟", "zhong", "z"), 候选("./终端", "终端", "zhongduan", "zd"),
                  候选("./组队", "组队", "zudui", "zd"), 候选("./组织度", "组织度", "zuzhidu", "zzd")});
  // With 完整 true the query must equal the whole pinyin or the whole initials; with false it may be
  // a prefix of either. So "zhong" picks 钟 alone in the first case and also 终端 (zhongduan) in the
  // second. An empty prefix fits every candidate.
  struct 例 {
    bool 完整;
    std::string 查询;
    std::vector<std::string> 名称;
  };
  for (const 例 &e : std::vector<例>{{true, "zhong", {"钟"}},
                                     {false, "zhong", {"钟", "终端"}},
                                     {true, "zd", {"终端", "组队"}},
                                     {false, "z", {"钟", "终端", "组队", "组织度"}},
                                     {true, "zhon", {}},
                                     {false, "", {"钟", "终端", "组队", "组织度"}}}) {
    保留格(1) = 串(e.查询);
    EXPECT_EQ(候选项列(应用(筛选拼音候选, {爻值(e.完整), 保留格(1), 保留格(0)}), 名称项), e.名称) << e.查询;
  }
  // A fuzzy match needs the letters in order but not adjacent: z and d both occur in zuzhidu,
  // while zhong has no d. 筛选非前缀模糊候选 then leaves out 终端 and 组队, whose initials already start with
  // "zd".
  保留格(1) = 串("zd");
  EXPECT_EQ(候选项列(应用(筛选模糊拼音候选, {保留格(1), 保留格(0)}), 名称项),
            (std::vector<std::string>{"终端", "组队", "组织度"}));
  EXPECT_EQ(候选项列(应用(筛选非前缀模糊候选, {保留格(1), 保留格(0)}), 名称项), (std::vector<std::string>{"组织度"}));
  // The comparison is on the name itself, so the pinyin "zhongduan" further down finds nothing and
  // gives back false with an empty path.
  保留格(1) = 串("终端");
  值 r = 应用(首个同名候选, {保留格(1), 保留格(0)});
  EXPECT_TRUE(取爻(元组元素(r, 0)));
  EXPECT_EQ(文本(元组元素(r, 1)), "./终端");
  EXPECT_EQ(文本(元组元素(r, 2)), "终端");
  保留格(1) = 串("zhongduan");
  r = 应用(首个同名候选, {保留格(1), 保留格(0)});
  EXPECT_FALSE(取爻(元组元素(r, 0)));
  EXPECT_EQ(文本(元组元素(r, 1)), "");
}

TEST(程序解析, 从拼音候选决定) {
  保留格(0) = 列({候选("./钟", "钟", "zhong", "z"), 候选("./终端", "终端", "zhongduan", "zd"),
                  候选("./组队", "组队", "zudui", "zd"), 候选("/b/中文", "中文", "zhongwen", "zw")});
  // 状态码 is 0 for one match, 1 for none and 2 for several; 路径 is filled for 0 and 消息 for the other
  // two. Whole matches are decided before prefixes: "zhong" runs 钟 although 终端 and 中文 also start
  // with it, while "zu" equals nothing and falls through to its one prefix match. The typed name
  // is reduced to pinyin first, so "ZHONG-DUAN" and the homophone 中端 both reach 终端, but the error
  // message repeats the name as typed.
  struct 例 {
    std::string 名称;
    int64_t 状态码;
    std::string 路径, 消息;
  };
  for (const 例 &e : std::vector<例>{{"zhong", 0, "./钟", ""},
                                     {"ZHONG-DUAN", 0, "./终端", ""},
                                     {"中端", 0, "./终端", ""},
                                     {"zd", 2, "", "拼音有多个匹配：终端，组队"},
                                     {"zhongw", 0, "/b/中文", ""},
                                     {"zu", 0, "./组队", ""},
                                     {"zh", 2, "", "拼音有多个匹配：钟，终端，中文"},
                                     {"xyz", 1, "", "找不到命令：xyz"},
                                     {"！？", 1, "", "找不到命令：！？"}}) {
    保留格(1) = 串(e.名称);
    值 r = 应用(从拼音候选决定, {保留格(1), 保留格(0)});
    EXPECT_EQ(取整数(元组元素(r, 0)), e.状态码) << e.名称;
    EXPECT_EQ(文本(元组元素(r, 1)), e.路径) << e.名称;
    EXPECT_EQ(文本(元组元素(r, 2)), e.消息) << e.名称;
  }
}

TEST(程序解析, 排列实时候选先前缀后模糊) {
  // 组织度 stands first in the list yet must come out second, since it matches "zd" only fuzzily and
  // 终端 matches by initials. 做法 (zuofa) has no d and drops out.
  保留格(0) = 列({候选("./组织度", "组织度", "zuzhidu", "zzd"), 候选("./终端", "终端", "zhongduan", "zd"),
                  候选("./做法", "做法", "zuofa", "zf")});
  保留格(1) = 串("zd");
  EXPECT_EQ(候选项列(应用(排列实时候选, {保留格(1), 保留格(0)}), 名称项), (std::vector<std::string>{"终端", "组织度"}));
  EXPECT_EQ(候选项列(应用(实时匹配程序, {保留格(1), 保留格(0)}), 名称项), (std::vector<std::string>{"终端", "组织度"}));
  // "！" has no letters left once reduced to pinyin, so it behaves like an empty query. Here that
  // means no candidates, unlike 筛选拼音候选, where an empty prefix fits everything.
  for (const char *空 : {"", "！"}) {
    保留格(1) = 串(空);
    EXPECT_TRUE(列元素(应用(实时匹配程序, {保留格(1), 保留格(0)})).empty()) << 空;
  }
}

// ü 打成 v：照常一个也不符合时 v 当 u 再排一次；照常有符合的（哪怕只是模糊的）不再试。
TEST(程序解析, 实时候选里v当u读) {
  保留格(0) = 列({候选("./旅行", "旅行", "luxing", "lx"), 候选("./绿化", "绿化", "luhua", "lh"),
                  候选("./lv报告", "lv报告", "lvbaogao", "lbg")});
  // "lvx" fits nothing as typed and is retried as "lux", a prefix of luxing. "lvg" fits lvbaogao
  // fuzzily, so there is no retry, and "lv" stops at lv报告 without offering 旅行. "lvxz" fails both
  // ways.
  const std::pair<std::string, std::vector<std::string>> 例[] = {
      {"lvx", {"旅行"}},   {"lvxing", {"旅行"}}, {"lv", {"lv报告"}},        {"lvh", {"绿化"}},
      {"LVX", {"旅行"}},   {"lbg", {"lv报告"}},  {"lvg", {"lv报告"}},       {"lvxz", {}},
      {"v", {"lv报告"}},   {"lx", {"旅行"}},
  };
  for (auto &[查询, 名称] : 例) {
    保留格(1) = 串(查询);
    EXPECT_EQ(候选项列(应用(实时匹配程序, {保留格(1), 保留格(0)}), 名称项), 名称) << 查询;
  }
  // 排列实时候选 本身不改查询。
  保留格(1) = 串("lvx");
  EXPECT_TRUE(列元素(应用(排列实时候选, {保留格(1), 保留格(0)})).empty());
}

TEST(程序解析, 展开补全目录) {
  // A tilde is expanded when it is the whole path or is followed by a slash at the start; ~用户 and
  // a tilde further in are left alone, as is everything when HOME is unset. HOME is inserted as it
  // stands, so a trailing slash in it gives "/家//文档".
  struct 例 {
    std::optional<std::string> 主目录;
    std::string 目录, 展开;
  };
  for (const 例 &e : std::vector<例>{{std::nullopt, "~", "~"},
                                     {std::nullopt, "~/文档", "~/文档"},
                                     {"/家", "~", "/家"},
                                     {"/家", "~/文档", "/家/文档"},
                                     {"/家/", "~/文档", "/家//文档"},
                                     {"/家", "~用户/x", "~用户/x"},
                                     {"/家", "a/~/b", "a/~/b"}}) {
    临时环境变量 设("HOME", e.主目录);
    保留格(0) = 串(e.目录);
    EXPECT_EQ(文本(应用(展开补全目录, {保留格(0)})), e.展开) << e.目录;
  }
}

TEST(程序解析, 分解补全路径) {
  临时环境变量 设("HOME", "/家");
  // 前缀 and 查询 joined give back the input exactly, so a candidate can keep what the user typed. 目录
  // is the place to read: tilde expanded, final slash removed except for the root, and "." when
  // the input has no slash. For "~/文档/x" the prefix is "~/文档/" and the directory "/家/文档".
  struct 例 {
    std::string 输入, 前缀, 查询, 目录;
  };
  for (const 例 &e : std::vector<例>{{"abc", "", "abc", "."},
                                     {"", "", "", "."},
                                     {"/", "/", "", "/"},
                                     {"/usr/lo", "/usr/", "lo", "/usr"},
                                     {"a/b/c", "a/b/", "c", "a/b"},
                                     {"文档/笔", "文档/", "笔", "文档"},
                                     {"~/文档/x", "~/文档/", "x", "/家/文档"},
                                     {"~/", "~/", "", "/家"}}) {
    保留格(0) = 串(e.输入);
    值 r = 应用(分解补全路径, {保留格(0)});
    EXPECT_EQ(文本(元组元素(r, 0)), e.前缀) << e.输入;
    EXPECT_EQ(文本(元组元素(r, 1)), e.查询) << e.输入;
    EXPECT_EQ(文本(元组元素(r, 2)), e.目录) << e.输入;
  }
}

TEST(程序解析, 枚举路径候选) {
  临时目录 本地("外壳");
  mkdir(本地.下("文档").c_str(), 0755);
  写入(本地.下("笔记.txt"), "");
  写入(本地.下("README"), "");
  写入(本地.下("文档/报告"), "");
  切换目录 进入(本地.路径);
  auto 候选文本 = [](const std::string &输入, bool 只要目录) {
    保留格(0) = 串(输入);
    值 r = 应用(枚举路径候选, {保留格(0), 爻值(只要目录)});
    // A path candidate carries the same text as path and as name, unlike a program candidate.
    for (值 c : 列元素(r)) EXPECT_EQ(文本(元组元素(c, 0)), 文本(元组元素(c, 1)));
    return 候选项列(r, 执行路径项);
  };
  std::vector<std::string> 全部;
  // README is left out as a purely ASCII name, and a directory is marked by a trailing slash.
  for (auto &n : 按列出次序(本地.路径, {"文档", "笔记.txt"})) 全部.push_back(n == "文档" ? "文档/" : n);
  EXPECT_EQ(候选文本("", false), 全部);
  EXPECT_EQ(候选文本("", true), (std::vector<std::string>{"文档/"}));
  EXPECT_EQ(候选文本("wd", false), (std::vector<std::string>{"文档/"}));
  // "wdang" is neither a prefix of wendang nor its initials; it matches fuzzily.
  EXPECT_EQ(候选文本("wdang", false), (std::vector<std::string>{"文档/"}));
  EXPECT_EQ(候选文本("bj", false), (std::vector<std::string>{"笔记.txt"}));
  EXPECT_EQ(候选文本("文档/", false), (std::vector<std::string>{"文档/报告"}));
  EXPECT_EQ(候选文本("./文档/bg", false), (std::vector<std::string>{"./文档/报告"}));
  EXPECT_TRUE(候选文本("不存在/", false).empty());
  EXPECT_TRUE(候选文本("笔记.txt/", false).empty());
  {
    临时环境变量 设("HOME", 本地.路径);
    // The lookup goes through the expanded home directory, but the candidate keeps the tilde as
    // typed.
    EXPECT_EQ(候选文本("~/文档/", false), (std::vector<std::string>{"~/文档/报告"}));
  }
  // ü 打成 v：一个也排不上时 v 当 u 再排。
  写入(本地.下("律师.txt"), "");
  写入(本地.下("v版.txt"), "");
  EXPECT_EQ(候选文本("lvs", false), (std::vector<std::string>{"律师.txt"}));
  EXPECT_EQ(候选文本("./lvshi", false), (std::vector<std::string>{"./律师.txt"}));
  EXPECT_EQ(候选文本("vb", false), (std::vector<std::string>{"v版.txt"}));
  // The retry with u keeps to the directories-only flag: 律师.txt would match but is a file.
  EXPECT_TRUE(候选文本("lvs", true).empty());
  // 状态读不出的条目（悬空链接）不算目录，也不让外壳停下。
  symlink("/不存在/的目标", 本地.下("悬空").c_str());
  EXPECT_EQ(候选文本("xk", false), (std::vector<std::string>{"悬空"}));
  EXPECT_TRUE(候选文本("xk", true).empty());
}

TEST(程序解析, 描述候选) {
  EXPECT_EQ(文本(应用(描述候选, {列({})})), "");
  保留格(0) = 列({候选("./终端", "终端", "zhongduan", "zd")});
  EXPECT_EQ(文本(应用(描述候选, {保留格(0)})), "终端");
  保留格(0) = 列({候选("./终端", "终端", "zhongduan", "zd"), 候选("./组队", "组队", "zudui", "zd")});
  EXPECT_EQ(文本(应用(描述候选, {保留格(0)})), "终端，组队");
}

// 记下的目录条目不会过时：每种改动之后紧接着（同一秒里）的下一次枚举就看得见。
// 有变动通知与没有（HY_NO_DIR_WATCH，在另一个进程里）各跑一遍。
static void 目录改动表() {
  // 程序 is the one PATH entry and 本地 the current directory. 别处 holds link targets and is on neither
  // route, so a change there leaves both listed directories untouched.
  临时目录 本地("外壳"), 程序("外壳"), 别处("外壳");
  可执行脚本(程序.下("甲程序"));
  写入(程序.下("笔记"), "#!/bin/sh\n", 0644);
  可执行脚本(别处.下("目标"));
  symlink(别处.下("目标").c_str(), 程序.下("链接").c_str());
  mkdir(本地.下("文档").c_str(), 0755);
  写入(本地.下("报告"), "");
  切换目录 进入(本地.路径);
  临时环境变量 设("PATH", 程序.路径);
  auto 程序名们 = [] {
    std::vector<std::string> r = 候选项列(应用(枚举可执行程序, {元}), 名称项);
    // Changes may reorder what the system lists, so both helpers sort. The order is by bytes, and
    // the expected lists in the table have to be written that way.
    std::sort(r.begin(), r.end());
    return r;
  };
  auto 路径候选们 = [] {
    保留格(0) = 串("");
    std::vector<std::string> r = 候选项列(应用(枚举路径候选, {保留格(0), 阴值}), 执行路径项);
    std::sort(r.begin(), r.end());
    return r;
  };
  using 名们 = std::vector<std::string>;
  // The rows build on one another: 程序 and 路径 are the full lists after this change and all earlier
  // ones, so a row cannot be moved or removed without recomputing those after it.
  struct 改动 {
    const char *说明;
    std::function<void()> 做;
    名们 程序, 路径;
  };
  // The actions capture these strings and 下 by reference and run later in the loop, so both must
  // stay alive until it ends.
  std::string 程序目录 = 程序.路径, 本地目录 = 本地.路径, 别处目录 = 别处.路径;
  auto 下 = [](const std::string &目录, const char *名) { return 目录 + "/" + 名; };
  std::vector<改动> 表 = {
      {"新建可执行文件", [&] { 可执行脚本(下(程序目录, "乙程序")); }, {"乙程序", "甲程序", "链接"}, {"报告", "文档/"}},
      {"改名", [&] { rename(下(程序目录, "乙程序").c_str(), 下(程序目录, "丙程序").c_str()); },
       {"丙程序", "甲程序", "链接"}, {"报告", "文档/"}},
      {"删掉", [&] { unlink(下(程序目录, "丙程序").c_str()); }, {"甲程序", "链接"}, {"报告", "文档/"}},
      {"加上执行权限", [&] { chmod(下(程序目录, "笔记").c_str(), 0755); }, {"甲程序", "笔记", "链接"}, {"报告", "文档/"}},
      {"去掉执行权限", [&] { chmod(下(程序目录, "甲程序").c_str(), 0644); }, {"笔记", "链接"}, {"报告", "文档/"}},
      {"链接指向的文件去掉执行权限", [&] { chmod(下(别处目录, "目标").c_str(), 0644); }, {"笔记"}, {"报告", "文档/"}},
      {"本地新建文件", [&] { 写入(下(本地目录, "草稿"), ""); }, {"笔记"}, {"报告", "文档/", "草稿"}},
      {"文件换成同名目录", [&] { unlink(下(本地目录, "报告").c_str()), mkdir(下(本地目录, "报告").c_str(), 0755); },
       {"笔记"}, {"报告/", "文档/", "草稿"}},
      {"新建指向目录的链接",
       [&] { mkdir(下(别处目录, "子").c_str(), 0755), symlink(下(别处目录, "子").c_str(), 下(本地目录, "快捷").c_str()); },
       {"笔记"}, {"快捷/", "报告/", "文档/", "草稿"}},
      {"链接指向的目录换成文件", [&] { rmdir(下(别处目录, "子").c_str()), 写入(下(别处目录, "子"), ""); }, {"笔记"},
       {"快捷", "报告/", "文档/", "草稿"}},
  };
  // 改动之后没变的条目照用旧的程序候选：每个候选的执行路径仍是目录加名称，拼音仍是名称的拼音。
  auto 候选对得上名称 = [&](const char *说明) {
    for (候选项 i : {执行路径项, 无调拼音项, 拼音首字母项}) {
      std::vector<std::string> 名称 = 候选项列(应用(枚举可执行程序, {元}), 名称项);
      std::vector<std::string> 这项 = 候选项列(应用(枚举可执行程序, {元}), i);
      ASSERT_EQ(这项.size(), 名称.size()) << 说明;
      for (size_t k = 0; k < 名称.size(); ++k) {
        保留格(0) = 串(名称[k]);
        值 两式 = 应用(标准库::数据结构::字符串术::字符串转拼音两式, {保留格(0)});
        // PATH names 程序目录 in full, so the path is that directory plus the name. The converter
        // returns full pinyin at position 0 and initials at position 1.
        std::string 应是 = i == 执行路径项 ? 下(程序目录, 名称[k].c_str()) : 文本(元组元素(两式, i == 无调拼音项 ? 0 : 1));
        EXPECT_EQ(这项[k], 应是) << 说明 << " " << 名称[k];
      }
    }
  };
  // These two calls also enumerate both directories before anything changes; without them the
  // first row would have no earlier record that could be out of date.
  EXPECT_EQ(程序名们(), (名们{"甲程序", "链接"}));
  EXPECT_EQ(路径候选们(), (名们{"报告", "文档/"}));
  for (auto &项 : 表) {
    项.做();
    EXPECT_EQ(程序名们(), 项.程序) << 项.说明;
    EXPECT_EQ(路径候选们(), 项.路径) << 项.说明;
    候选对得上名称(项.说明);
  }
  // 换到另一个目录，"." 就是那个目录。
  切换目录 再进(程序.路径);
  // 甲程序 has lost its execute permission and the target of 链接 too, but path candidates do not need
  // it, so all three appear.
  EXPECT_EQ(路径候选们(), (名们{"甲程序", "笔记", "链接"}));
}

TEST(程序解析, 目录一变下一次就看见) { 目录改动表(); }

TEST(程序解析, 没有变动通知时目录一变下一次也看见) {
  // The variable is set for a child process running this same test binary. The DISABLED_ prefix
  // keeps the probe out of ordinary runs, and the second flag switches it on here.
  进程结果 r = 运行程序({测试程序路径(), "--gtest_filter=DISABLED_变动探针.*", "--gtest_also_run_disabled_tests"},
                        {{"HY_NO_DIR_WATCH", "1"}});
  EXPECT_EQ(r.状态, 0) << r.标准输出 << r.标准错误;
  // An exit status of 0 does not prove that the filter matched anything, so the output must also
  // report one passed test.
  EXPECT_NE(r.标准输出.find("[  PASSED  ] 1 test."), std::string::npos) << r.标准输出;
}

TEST(DISABLED_变动探针, 目录一变下一次就看见) { 目录改动表(); }

// 查询一个字一个字加长时接着上次排好的排：与从头排（排列实时候选）一样，模糊组里来自上次前缀组与
// 模糊组的条目照列目录的次序并起来。
TEST(程序解析, 接着上次排列与从头排一样) {
  临时目录 本地("外壳");
  // The readings overlap so that entries change group as letters are added: 导航 (daohang) is a
  // prefix match for "da" but a fuzzy one for "dan", where it has to merge with entries that were
  // already fuzzy.
  for (const char *n : {"大", "打开", "地图", "电脑", "带", "答案", "导航", "单", "ls"})
    for (int i = 0; i < 4; ++i) 写入(本地.下(n + std::to_string(i)), "");
  切换目录 进入(本地.路径);
  保留格(1) = 串("");
  // The empty query returns every candidate in listing order, which is the input the ranking from
  // scratch needs.
  保留格(1) = 应用(枚举路径候选, {保留格(1), 阴值});
  // The order of the queries is part of the test: they grow, fall back to "d", branch to "di", and
  // extend "x", which matches nothing, to "xd".
  for (std::string 查询 : std::vector<std::string>{"d", "da", "dan", "dana", "d", "di", "dia", "dn", "dan", "x", "xd",
                                                   std::string(70, 'd')}) {
    保留格(0) = 串(查询);
    std::vector<std::string> 期望 = 候选项列(应用(排列实时候选, {保留格(0), 保留格(1)}), 执行路径项);
    保留格(0) = 串(查询);
    EXPECT_EQ(候选项列(应用(枚举路径候选, {保留格(0), 阴值}), 执行路径项), 期望) << 查询;
  }
}

// 命令位置的程序也接着上次的排列排：一个字一个字加长、删短、换一份程序目录，都与从头排（排列实时候选）一样。
TEST(程序解析, 实时匹配程序接着上次排列与从头排一样) {
  std::vector<std::tuple<std::string, std::string, std::string>> 名们 = {
      {"大", "da", "d"},         {"打开", "dakai", "dk"},     {"地图", "ditu", "dt"},   {"电脑", "diannao", "dn"},
      {"带", "dai", "d"},        {"答案", "daan", "da"},      {"导航", "daohang", "dh"}, {"单", "dan", "d"},
      {"定时", "dingshi", "ds"}, {"单词", "danci", "dc"},      {"拿", "na", "n"},        {"大连", "dalian", "dl"},
      {"长名", std::string(80, 'd') + "x", "dd"}};
  auto 目录 = [&](size_t 起) {
    std::vector<值> 候选们;
    for (size_t i = 起; i < 名们.size(); ++i) {
      auto &[名, 全, 首] = 名们[i];
      候选们.push_back(候选("./" + 名, 名, 全, 首));
    }
    return 列(候选们);
  };
  保留格(1) = 目录(0);
  // The second list starts three entries later, so the same position holds a different program in
  // each list, and a ranking kept from one would give wrong names for the other.
  保留格(2) = 目录(3);
  // 很长的查询（粘贴来的）：比每个候选的拼音都长的一个也不符合，不比它长的照样排。
  std::string 长查询 = std::string(70, 'd'), 更长 = std::string(82, 'd'), 长模糊 = std::string(66, 'd') + "x";
  for (int 份 : {1, 2, 1})
    for (std::string 查询 : std::vector<std::string>{"d", "da", "dan", "dana", "d", "di", "dia", "dn", "dan", "x", "xd", "D",
                                                     "dA", 长查询, 更长, 长模糊}) {
      保留格(0) = 串(查询);
      // 排列实时候选 expects a query already reduced to pinyin, while 实时匹配程序 takes it as typed; "D" and
      // "dA" would otherwise not be comparable. No query contains a v, so the retry with u plays
      // no part.
      保留格(3) = 应用(标准库::数据结构::字符串术::字符串转无调拼音, {保留格(0)});
      std::vector<std::string> 期望 = 候选项列(应用(排列实时候选, {保留格(3), 保留格(份)}), 名称项);
      EXPECT_EQ(候选项列(应用(实时匹配程序, {保留格(0), 保留格(份)}), 名称项), 期望) << 份 << 查询;
    }
}

// 目录变了，旧的目录记录连同用它做的排列就放掉（排列只用得上同一份条目）：一次次往目录里添文件再排，
// 存活的数据不随之一份份涨上去。
TEST(程序解析, 换下的目录记录不留着) {
  临时目录 本地("外壳");
  建许多文件(本地.路径, 压力回收 ? 60 : 600);
  切换目录 进入(本地.路径);
  uint64_t 之前 = 存活槽位();
  一个字一个字排("");
  // This is the cost of one directory record together with the rankings made from it, and it
  // serves as the unit for the limit below.
  uint64_t 一份 = 存活槽位() - 之前;
  for (int k = 0; k < 6; ++k) {
    写入(本地.下("新" + std::to_string(k)), "");
    一个字一个字排("");
    // If one record takes 1000 slots, the limit is 1500; keeping even one old record would bring
    // the total to about 2000. The few added files fit easily within the margin.
    EXPECT_LT(存活槽位() - 之前, 一份 + 一份 / 2) << "第 " << k + 1 << " 次改动之后";
  }
}

// 记下的目录记录合计有槽位上限：在许多个大目录里补全，存活的数据涨到上限就不再涨。
TEST(程序解析, 许多目录的记录合计有上限) {
  if (压力回收) GTEST_SKIP() << "压力构建里建几万个条目的记录太慢";
  临时目录 根("外壳");
  std::vector<std::string> 目录们;
  for (int i = 0; i < 20; ++i) {
    目录们.push_back(根.下("目录" + std::to_string(i)));
    mkdir(目录们.back().c_str(), 0755);
    建许多文件(目录们.back(), 1000);
  }
  uint64_t 之前 = 存活槽位();
  // The first ten directories are meant to reach the cap on their own. The second ten are just as
  // large, so without a cap the total would roughly double, far beyond the tenth allowed below.
  for (int i = 0; i < 10; ++i) 一个字一个字排(目录们[i] + "/");
  uint64_t 一半 = 存活槽位() - 之前;
  for (int i = 10; i < 20; ++i) 一个字一个字排(目录们[i] + "/");
  uint64_t 全部 = 存活槽位() - 之前;
  EXPECT_LT(全部, 一半 + 一半 / 10) << "十个目录之后又涨了：" << 一半 << " → " << 全部;
}
