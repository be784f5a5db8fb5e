// 交互编辑的纯函数：当前词的分解与解读、名称的引用、补全候选的制作与去重、按键与序数。
#include "禾语终端/交互编辑.hpp"

#include "禾语终端/命令解析.hpp"

#include "测试/测试辅助.hpp"

namespace {
namespace 编 = 禾语终端::交互编辑;

// Overwrites slot 0, so a caller must not expect its own value there afterwards.
std::string 应用得串(值 函数, const std::string &实参) {
  保留格(0) = 串(实参);
  return 文本(应用(函数, {保留格(0)}));
}

std::pair<std::string, std::string> 串对(值 对) { return {文本(元组元素(对, 0)), 文本(元组元素(对, 1))}; }

值 补全(const std::string &补全文本, const std::string &显示名) { return 元组(串(补全文本), 串(显示名)); }
// Path and name come first; the last two fields stay empty because these tests don't depend on
// them.
值 程序候选(const std::string &路径, const std::string &名称) { return 元组(串(路径), 串(名称), 串(""), 串("")); }

std::vector<std::pair<std::string, std::string>> 补全们(值 列) {
  std::vector<std::pair<std::string, std::string>> 结果们;
  for (值 c : 列元素(列)) 结果们.push_back(串对(c));
  return 结果们;
}
}  // namespace

// The two parts joined always give back the input, separators included. Only whitespace outside
// quotes and not escaped ends a word, so the open quote in "it's x" swallows the space and the
// whole text is the current word. Tab and the full-width space separate as well.
TEST(交互编辑, 分解当前词) {
  struct 例 {
    std::string 文本, 已完成, 当前词;
  };
  for (const auto &例 : std::vector<例>{
           {"ls 文", "ls ", "文"},
           {"ls ", "ls ", ""},
           {"", "", ""},
           {"a\\ b", "", "a\\ b"},
           {"a  ", "a  ", ""},
           {"cat 'a b", "cat ", "'a b"},
           {"a　b", "a　", "b"},
           {"x\ty", "x\t", "y"},
           {"\"a b\" c", "\"a b\" ", "c"},
           {"x \"a\\\" b", "x ", "\"a\\\" b"},
           {"it's x", "", "it's x"},
           {"a\xff b", "a\xff ", "b"},
       }) {
    保留格(0) = 串(例.文本);
    EXPECT_EQ(串对(应用(编::分解当前词, {保留格(0)})), std::make_pair(例.已完成, 例.当前词)) << 例.文本;
  }
}

// Whitespace, a backslash or either kind of quote makes the name need double quotes. Inside them
// only the backslash and the double quote are escaped, so a\"b c becomes "a\\\"b c" and a single
// quote stays as it is.
TEST(交互编辑, 引用程序名) {
  struct 例 {
    std::string 名称, 写法;
  };
  for (const auto &例 : std::vector<例>{
           {"程序", "程序"},
           {"我的 程序", "\"我的 程序\""},
           {"a\\b", "\"a\\\\b\""},
           {"a\"b", "\"a\\\"b\""},
           {"a\\\"b c", "\"a\\\\\\\"b c\""},
           {"it's", "\"it's\""},
           {"甲　乙", "\"甲　乙\""},
           {"a\tb", "\"a\tb\""},
           {"", ""},
           // 按字符：反斜杠后的孤立续字节与它是一个字符，不是反斜杠；坏的首字节之后的反斜杠是反斜杠。
           {"a\\\x80 b", "\"a\\\x80 b\""},
           {"\\\x80\"", "\"\\\x80\\\"\""},
           {"\xff\\ \"", "\"\xff\\\\ \\\"\""},
           // 双引号后跟孤立的续字节也是一个字符，不是双引号。
           {"\xe4\\\"\xb8 '", "\"\xe4\\\\\"\xb8 '\""},
       }) {
    std::string 写法 = 应用得串(编::引用程序名, 例.名称);
    EXPECT_EQ(写法, 例.写法) << 例.名称;
    // 填进命令行的写法，分词后正是原来的名称。
    if (例.名称.empty()) continue;
    保留格(0) = 串(写法);
    值 r = 应用(禾语终端::命令解析::解析命令行, {保留格(0)});
    // The words in element 1 are read only after a successful parse.
    ASSERT_TRUE(取爻(元组元素(r, 0))) << 例.名称;
    std::vector<std::string> 词们;
    for (值 w : 列元素(元组元素(r, 1))) 词们.push_back(文本(w));
    EXPECT_EQ(词们, std::vector<std::string>{例.名称}) << 例.名称;
  }
}

// An open quote, a trailing backslash or a second word makes the text unusable, and the result is
// then empty. An empty word also gives an empty result but is usable, so callers must look at the
// flag.
TEST(交互编辑, 解读当前词) {
  struct 例 {
    std::string 词;
    bool 可用;
    std::string 解读;
  };
  for (const auto &例 : std::vector<例>{
           {"", true, ""},
           {"\"ab", false, ""},
           {"a\\", false, ""},
           {"a\\ b", true, "a b"},
           {"\"x y\"", true, "x y"},
           {"'文'档", true, "文档"},
           {"a b", false, ""},
       }) {
    保留格(0) = 串(例.词);
    值 r = 应用(编::解读当前词, {保留格(0)});
    EXPECT_EQ(取爻(元组元素(r, 0)), 例.可用) << 例.词;
    EXPECT_EQ(文本(元组元素(r, 1)), 例.解读) << 例.词;
  }
}

TEST(交互编辑, 删除末字符与只含命令名) {
  // Stray continuation bytes belong to the character before them: "ab\x80" loses b together with
  // the stray byte, and "\x80\x80" goes as one character.
  for (auto [文本前, 文本后] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"ab中", "ab"}, {"ab", "a"}, {"中", ""}, {"a😀", "a"}, {"\x80\x80", ""}, {"ab\x80", "a"}})
    EXPECT_EQ(应用得串(编::删除末字符, 文本前), 文本后) << 文本前;
  // Whitespace inside quotes also counts as going beyond the command name, hence false for 'a b'.
  for (auto [文本, 只含] : std::vector<std::pair<std::string, bool>>{
           {"", true}, {"ls", true}, {"ls -l", false}, {"a　b", false}, {"a\tb", false}, {"'a b'", false}}) {
    保留格(0) = 串(文本);
    EXPECT_EQ(取爻(应用(编::只含命令名, {保留格(0)})), 只含) << 文本;
  }
}

TEST(交互编辑, 空词可打开候选吗) {
  // The text has to end in whitespace that really ends a word; after an open quote or a backslash
  // the space is still part of the word.
  for (auto [文本, 可] : std::vector<std::pair<std::string, bool>>{
           {"ls ", true}, {" ", true}, {"　", true}, {"", false}, {"ls", false}, {"ls 'a ", false}, {"ls a\\ ", false}}) {
    保留格(0) = 串(文本);
    EXPECT_EQ(取爻(应用(编::空词可打开候选吗, {保留格(0)})), 可) << 文本;
  }
}

TEST(交互编辑, 制作补全候选) {
  保留格(0) = 串("cat ");
  保留格(1) = 列({程序候选("/bin/终端", "终端"), 程序候选("/x/我的 程序", "我的 程序")});
  // A command candidate is the finished text, the quoted name and a space, ready for the next
  // argument.
  EXPECT_EQ(补全们(应用(编::制作命令补全候选, {保留格(0), 保留格(1)})),
            (std::vector<std::pair<std::string, std::string>>{{"cat 终端 ", "终端"},
                                                              {"cat \"我的 程序\" ", "我的 程序"}}));
  保留格(1) = 列({程序候选("文档/", "文档/"), 程序候选("我的 文件", "我的 文件"), 程序候选("~/a\"b/", "~/a\"b/")});
  // A name ending in a slash gets no space after it, so that completion can go on inside the
  // directory; other names do.
  EXPECT_EQ(补全们(应用(编::制作路径补全候选, {保留格(0), 保留格(1)})),
            (std::vector<std::pair<std::string, std::string>>{
                {"cat 文档/", "文档/"}, {"cat \"我的 文件\" ", "我的 文件"}, {"cat \"~/a\\\"b/\"", "~/a\"b/"}}));
  保留格(1) = 列({});
  EXPECT_TRUE(列元素(应用(编::制作路径补全候选, {保留格(0), 保留格(1)})).empty());
}

TEST(交互编辑, 追加未见补全与显示名查重) {
  保留格(0) = 列({补全("1", "a"), 补全("2", "a")});
  保留格(1) = 列({补全("3", "b"), 补全("4", "a"), 补全("5", "b"), 补全("6", "c")});
  值 r = 应用(编::追加未见补全, {保留格(0), 保留格(1)});
  std::vector<std::string> 文本们;
  for (值 c : 列元素(r)) 文本们.push_back(文本(元组元素(c, 0)));
  // The existing list is kept whole, even with its two entries named a. Additions are checked by
  // display name against both lists: 4 repeats a and 5 repeats the b just added by 3, so 3 and 6
  // remain.
  EXPECT_EQ(文本们, (std::vector<std::string>{"1", "2", "3", "6"}));
  保留格(2) = 列({});
  EXPECT_EQ(列元素(应用(编::追加未见补全, {保留格(2), 保留格(2)})).size(), 0u);
  for (auto [名, 有] : std::vector<std::pair<std::string, bool>>{{"a", true}, {"c", true}, {"d", false}, {"", false}}) {
    // Slot 2 is reused because slot 1 must go on holding the list being searched.
    保留格(2) = 串(名);
    EXPECT_EQ(取爻(应用(编::补全显示名已存在, {保留格(2), 保留格(1)})), 有) << 名;
  }
}

// Both terminal encodings of the key, ESC[C and ESC O C, are accepted, but only as the entire
// input: a modifier or a trailing byte makes it something else. The next index wraps, so 2 of 3
// leads to 0 and a single entry leads to itself.
TEST(交互编辑, 右方向键与下个序数) {
  for (auto [键, 是] : std::vector<std::pair<std::string, bool>>{
           {"\x1b[C", true}, {"\x1bOC", true}, {"\x1b[1;5C", false}, {"\x1b[Cx", false}, {"\x1b[D", false}, {"C", false}}) {
    保留格(0) = 串(键);
    EXPECT_EQ(取爻(应用(编::是右方向键, {保留格(0)})), 是);
  }
  for (auto [当前, 总数, 下个] : std::vector<std::tuple<int, int, int>>{{0, 3, 1}, {1, 3, 2}, {2, 3, 0}, {0, 1, 0}})
    EXPECT_EQ(取整数(应用(编::下个选中序数, {整数值(当前), 整数值(总数)})), 下个);
}
