// 编辑器显示：码位宽度、可见形式、排版折行与截断。
#include "禾语终端/交互编辑/显示宽度.hpp"

#include <gtest/gtest.h>

using namespace 禾语终端::交互编辑::显示;

// Combining marks, zero-width spaces and joiners, variation selectors and U+1160 must give 0,
// since they add no column. The soft hyphen U+00AD and the unassigned U+0378 still count 1.
TEST(显示宽度, 码位宽度) {
  struct 例 {
    char32_t 码位;
    int 宽;
  };
  for (auto [码位, 宽] : std::initializer_list<例>{
           {U'a', 1},      {U'é', 1},      {U'中', 2},     {U'가', 2},     {0x3000, 2},   {0xFF01, 2},
           {0x1F600, 2},   {0x20000, 2},   {0x2A6DF, 2},   {U'❯', 1},      {U'…', 1},      {0x0301, 0},
           {0x200B, 0},    {0x200D, 0},    {0xFE0F, 0},    {0x1160, 0},    {0x00AD, 1},    {0x0378, 1},
           {0x10FFFF, 1},
       })
    EXPECT_EQ(码位宽度(码位), 宽) << std::hex << static_cast<uint32_t>(码位);
}

// A control byte turns into ^ plus the byte xor 0x40: 0x0A gives ^J, 0x7F gives ^?. Keeping
// colours spares only sequences ending in m, so ESC[2J is still spelled out. Malformed UTF-8
// yields one U+FFFD per byte, whereas the well-formed U+0085 yields a single one.
TEST(显示宽度, 可见形式) {
  struct 例 {
    std::string 文本;
    bool 保留颜色;
    std::string 可见;
  };
  for (const auto &[文本, 保留颜色, 可见] : std::initializer_list<例>{
           {"ab 中", false, "ab 中"},
           {"a\nb\tc", false, "a^Jb^Ic"},
           {"\x7f", false, "^?"},
           {"\x1b[31mx", false, "^[[31mx"},
           {"\x1b[31mx\x1b[0m", true, "\x1b[31mx\x1b[0m"},
           {"\x1b[2Jx", true, "^[[2Jx"},
           {"\xc2\x85", false, "\xEF\xBF\xBD"},
           {"a\xff", false, "a\xEF\xBF\xBD"},
           {"\xe4\xb8", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
           {"\xed\xa0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
       })
    EXPECT_EQ(可见形式(文本, 保留颜色), 可见) << 文本;
}

TEST(显示宽度, 串宽不算颜色序列) {
  EXPECT_EQ(显示宽度("中a"), 3);
  // Only printed cells count: "127 " is 4, "/tmp" is 4 and " ❯ " is 3, which makes 11.
  EXPECT_EQ(显示宽度("\x1b[31m127 \x1b[36m/tmp\x1b[0m ❯ "), 11);
  EXPECT_EQ(显示宽度("e\u0301"), 1);
  EXPECT_EQ(显示宽度(""), 0);
}

TEST(显示宽度, 排版) {
  struct 例 {
    std::string 串;
    int 列数;
    std::string 写出;
    int 光标行;
  };
  for (const auto &[串, 列数, 写出, 光标行] : std::initializer_list<例>{
           {"", 5, "", 0},
           {"abcd", 5, "abcd", 0},
           {"abcde", 5, "abcde", 0},  // 正好占满：光标停在行末
           {"abcdef", 5, "abcdef", 1},
           {"abc中", 5, "abc中", 0},
           {"abcd中", 5, "abcd 中", 1},  // 宽字符放不下，行末补空格挪到下一行
           {"abcd中e中", 5, "abcd 中e中", 1},
           {"abcdefghijk", 5, "abcdefghijk", 2},
           {"\x1b[36mabcde\x1b[0mf", 5, "\x1b[36mabcde\x1b[0mf", 1},
           {"abcdefghij", 0, "abcdefghij", 0},
       }) {
    排版结果 r = 排成行(串, 列数);
    EXPECT_EQ(r.写出, 写出) << 串 << " / " << 列数;
    EXPECT_EQ(r.光标行, 光标行) << 串 << " / " << 列数;
    // The flag is derived from the padded text. "abcd 中e中" is 10 wide, a multiple of 5, so the
    // cursor rests at a row end. Testing 列数 first avoids a modulo by zero.
    EXPECT_EQ(r.停在行末, 列数 > 0 && 显示宽度(写出) % 列数 == 0 && !写出.empty()) << 串 << " / " << 列数;
  }
}

TEST(显示宽度, 截断) {
  struct 例 {
    std::string 串;
    int 预算;
    std::string 截成;
  };
  // The ellipsis takes one column of the budget. With 4, 中 and … use 3 and 文 would need 5, so the
  // result may be narrower than allowed.
  for (const auto &[串, 预算, 截成] : std::initializer_list<例>{
           {"abc", 3, "abc"},
           {"abcdef", 4, "abc…"},
           {"中文字", 4, "中…"},
           {"中文字", 5, "中文…"},
           {"abcd", 1, "…"},
           {"abcd", 0, ""},
       })
    EXPECT_EQ(截断(串, 预算), 截成) << 串 << " / " << 预算;
}
