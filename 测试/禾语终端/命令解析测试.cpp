// 命令行分词：分隔、引号、反斜杠与三种错误。
#include "禾语终端/命令解析.hpp"

#include "测试/测试辅助.hpp"

namespace {
using namespace std::string_literals;
using 禾语终端::命令解析::解析命令行;
using 禾语终端::命令解析::是分隔字符;
using 禾语终端::命令解析::收束参数;

// The last three fields mirror the three tuple elements that 解析命令行 returns, in order: success
// flag, word list, error text. On a failing row 词 is empty, so words finished before the error do
// not come out: `a b "c` yields no `a` and no `b`.
struct 分词例 {
  std::string 命令行;
  bool 成功;
  std::vector<std::string> 词;
  std::string 错误;
};

const std::vector<分词例> 分词表 = {
    {"", true, {}, ""},
    {" \t　 　\t", true, {}, ""},
    {"甲", true, {"甲"}, ""},
    {"  ls   -l\t\t/tmp  ", true, {"ls", "-l", "/tmp"}, ""},
    {"甲　乙", true, {"甲", "乙"}, ""},
    {"'' \"\"", true, {"", ""}, ""},
    {"a ''", true, {"a", ""}, ""},
    {"a'b c'd", true, {"ab cd"}, ""},
    {"'a\\b\"c'", true, {"a\\b\"c"}, ""},
    {"\"a\\\"b\\\\c\\nd\"", true, {"a\"b\\c\\nd"}, ""},
    {"a\\ b", true, {"a b"}, ""},
    {"\\'x\\\"", true, {"'x\""}, ""},
    {"\\中", true, {"中"}, ""},
    {"\"中\\文\"", true, {"中\\文"}, ""},
    {"$HOME ~ *.txt a|b c;d #e <f >g", true, {"$HOME", "~", "*.txt", "a|b", "c;d", "#e", "<f", ">g"}, ""},
    {"a\nb c\rd", true, {"a\nb", "c\rd"}, ""},
    {"甲\"乙 丙\"'丁'", true, {"甲乙 丙丁"}, ""},
    {"'abc", false, {}, "单引号未闭合"},
    {"a b \"c", false, {}, "双引号未闭合"},
    {"a b\\", false, {}, "命令行以反斜杠结尾"},
    {"\"abc\\", false, {}, "命令行以反斜杠结尾"},
    {"\\", false, {}, "命令行以反斜杠结尾"},
    {"a 'b\" c", false, {}, "单引号未闭合"},
    // 字符按通字符的边界切（首字节与每个非续字节起）：坏的 UTF-8 与空字节照样成词，
    // 引号、反斜杠、分隔字符后面紧跟续字节时就不是它们了。
    {"a\0b c\0"s, true, {"a\0b"s, "c\0"s}, ""},
    {"'\0' \\\0"s, true, {"\0"s, "\0"s}, ""},
    {"\x80\x80 x \xff", true, {"\x80\x80", "x", "\xff"}, ""},
    {"a \x80" "b", true, {"a \x80" "b"}, ""},
    {"a\t\x80\x80\tb", true, {"a\t\x80\x80", "b"}, ""},
    {"\xe3\x80 \xe3\x80\x80\x80", true, {"\xe3\x80", "\xe3\x80\x80\x80"}, ""},
    {"\xe4 a", true, {"\xe4", "a"}, ""},
    {"'\x80" "a' b", false, {}, "单引号未闭合"},
    {"\"\x80\" x", false, {}, "双引号未闭合"},
    {"\\\x80 x", true, {"\\\x80", "x"}, ""},
    {"\"\\\xe4\xb8\"", true, {"\\\xe4\xb8"}, ""},
    {"\\\xe4\xb8 \\\xe3\x80\x80y", true, {"\xe4\xb8", "\xe3\x80\x80y"}, ""},
    {"a\\", false, {}, "命令行以反斜杠结尾"},
    {"a\\\x80", true, {"a\\\x80"}, ""},
};
}  // namespace

TEST(命令解析, 分词表) {
  for (const auto &例 : 分词表) {
    保留格(0) = 串(例.命令行);
    值 r = 应用(解析命令行, {保留格(0)});
    EXPECT_EQ(取爻(元组元素(r, 0)), 例.成功) << 例.命令行;
    std::vector<std::string> 词;
    for (值 w : 列元素(元组元素(r, 1))) 词.push_back(文本(w));
    EXPECT_EQ(词, 例.词) << 例.命令行;
    EXPECT_EQ(文本(元组元素(r, 2)), 例.错误) << 例.命令行;
  }
}

TEST(命令解析, 分隔字符只有三种) {
  for (const char *c : {" ", "\t", "　"}) EXPECT_TRUE(取爻(应用(是分隔字符, {串(c)}))) << c;
  for (const char *c : {"\n", "\r", "a", "\xc2\xa0", "、"}) EXPECT_FALSE(取爻(应用(是分隔字符, {串(c)}))) << c;
}

// 收束参数(当前字符, 有当前参数)(已收参数)：字符新的在前；有当前参数时它们拼成的词缀到已收参数前面。
TEST(命令解析, 收束参数) {
  // 字符 is given newest first, so {乙, b, 甲} must come out as 甲b乙. With 有 true and no characters the
  // result is an empty word, which is how `''` survives; with 有 false the pending characters are
  // not turned into a word.
  struct 例 {
    std::vector<std::string> 字符;
    bool 有;
    std::vector<std::string> 得;
  };
  for (const 例 &e : std::vector<例>{{{"乙", "b", "甲"}, true, {"甲b乙", "前"}},
                                     {{}, true, {"", "前"}},
                                     {{"x"}, false, {"前"}},
                                     {{"\x80", "\xe4"}, true, {"\xe4\x80", "前"}}}) {
    int n = static_cast<int>(e.字符.size());
    // Every string is created in its slot before any slot is read into the vector, so no string is
    // created while the vector is being filled.
    for (int i = 0; i < n; ++i) 保留格(i) = 串(e.字符[i]);
    std::vector<值> 字符;
    for (int i = 0; i < n; ++i) 字符.push_back(保留格(i));
    保留格(10) = 列(字符);
    保留格(11) = 串("前");
    保留格(11) = 列({保留格(11)});
    std::vector<std::string> 得;
    for (值 w : 列元素(应用(收束参数, {保留格(10), 爻值(e.有), 保留格(11)}))) 得.push_back(文本(w));
    EXPECT_EQ(得, e.得) << e.字符.size();
  }
}

TEST(命令解析, 长行不加深栈) {
  int n = 压力回收 ? 300 : 20000;
  std::string 行;
  // Words are separated by a full-width space after even numbers and an ASCII space after odd
  // ones. The line ends in a separator, which must not add an extra empty word to the n expected.
  for (int i = 0; i < n; ++i) 行 += "词" + std::to_string(i) + (i % 2 ? " " : "　");
  保留格(0) = 串(行);
  auto 词 = 列元素(元组元素(应用(解析命令行, {保留格(0)}), 1));
  // The count has to hold before the last word is indexed below.
  ASSERT_EQ(static_cast<int>(词.size()), n);
  EXPECT_EQ(文本(词[n - 1]), "词" + std::to_string(n - 1));
}
