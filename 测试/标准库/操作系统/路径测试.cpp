// 路径：文件夹名、文件名、合并与绝对路径的文字运算。
#include "标准库/操作系统/路径.hpp"

#include "测试/系统测试辅助.hpp"

namespace 路径 = 标准库::操作系统::路径;

namespace {
// Checks the path functions as plain text operations against tables of input and expected result,
// without touching the file system. The two 应用为文本 overloads turn C++ strings into runtime strings,
// apply the function and turn the result back into C++ text.
std::string 应用为文本(值 f, const std::string &甲) { return 文本(应用(f, {留存串(甲)})); }
std::string 应用为文本(值 f, const std::string &甲, const std::string &乙) {
  return 文本(应用(f, {留存串(甲), 留存串(乙)}));
}
}  // namespace

TEST(路径, 分隔符) { EXPECT_EQ(文本(路径::路径分隔符), "/"); }

TEST(路径, 文件夹名与文件名) {
  // The cut is at the last slash, but a slash at position 0 does not count: "/abc" has an empty
  // folder and keeps "/abc" as its file name.
  const std::tuple<std::string, std::string, std::string> 情形们[] = {
      {"a/b/c", "a/b", "c"}, {"abc", "", "abc"},          {"/abc", "", "/abc"},
      {"a/b/", "a/b", ""},   {"甲/乙丙/丁", "甲/乙丙", "丁"}, {"", "", ""},
      {"/", "", "/"},        {"中文目录/文件.txt", "中文目录", "文件.txt"},
  };
  for (auto &[全, 文件夹, 文件] : 情形们) {
    EXPECT_EQ(应用为文本(路径::获取文件夹名, 全), 文件夹) << 全;
    EXPECT_EQ(应用为文本(路径::获取文件名, 全), 文件) << 全;
  }
}

TEST(路径, 路径合并) {
  const std::tuple<std::string, std::string, std::string> 情形们[] = {
      {"a", "b", "a/b"},    {"a/", "b", "a/b"},  {"a", "/b", "a/b"},       {"a/", "/b", "a/b"},
      {"a", ".", "a"},      {"a", "./b", "a/b"}, {"a", "././b", "a/b"},    {".", "b", "./b"},
      {"", "b", "/b"},      {"a//", "b", "a//b"}, {"甲", "./乙/丙", "甲/乙/丙"}, {"a", "../b", "a/../b"},
      {"a", "./", "a/"},    {"a", ".b", "a/.b"},
      {"a", "./.", "a"},    {"a", "", "a/"},     {"a/", "./", "a/"},       {"a", ".//b", "a/b"},
      {"a/", "././/b", "a/b"}, {"a/", "//b", "a//b"},
  };
  for (auto &[目录, 名称, 期望] : 情形们) EXPECT_EQ(应用为文本(路径::路径合并, 目录, 名称), 期望) << 目录 << " + " << 名称;
}

TEST(路径, 路径名是绝对路径) {
  // The drive form counts characters, not bytes, so 中:/x passes although 中 takes three bytes, and
  // it needs a forward slash: C:\x does not pass.
  const std::pair<std::string, bool> 情形们[] = {
      {"/usr", true},        {"C:/x", true},   {"C:\\x", false}, {"file:///tmp", true}, {"file://", true},
      {"file:/", false},     {"usr", false},   {"", false},      {"中:/x", true},       {"C:", false},
      {"\\\\server", false}, {"./a", false},
  };
  for (auto &[全, 期望] : 情形们) {
    值 r = 应用(路径::路径名是绝对路径, {留存串(全)});
    EXPECT_EQ(取爻(r), 期望) << 全;
  }
}
