// 编辑器在终端上的显示：码位宽度、控制字符的可见形式、按终端列数折行排版、按宽度截断。
// 纯 C++，不碰禾语的堆；交互编辑的函数体拿它量宽、排版。
#pragma once
#include <string>
#include <string_view>

namespace 禾语终端::交互编辑::显示 {
struct 宽度区间 {
  char32_t 起, 止;
  unsigned char 宽;
};
// 宽度不是 1 的码位区间，按起点排好（显示宽度表.cpp，生成的）。
extern const 宽度区间 宽度区间表[];
extern const unsigned 宽度区间数;

// 东亚宽字符 2，组合符与零宽连接符等 0，其余 1。
int 码位宽度(char32_t 码位);

// 可见形式：C0 控制字符与 DEL 写成 ^@…^_、^?，C1 控制字符与坏的 UTF-8 字节写成 U+FFFD。
// 保留颜色时 ESC [ … m 原样留下（提示里的颜色）。
std::string 可见形式(std::string_view 文本, bool 保留颜色);

// 可见形式的串占的列数（颜色序列不占列）。
int 显示宽度(std::string_view 可见串);

// 从行首写出 可见串 时的样子：放不下的宽字符前在行末补空格，挪到下一行；
// 光标行是写完后光标所在的行（从 0 数）；停在行末是末行正好写满、光标停在末列等下一个字符。
// 列数为 0 表示不限宽。
struct 排版结果 {
  std::string 写出;
  int 光标行;
  bool 停在行末;
};
排版结果 排成行(std::string_view 可见串, int 列数);

// 宽过 预算 列时截到 预算 − 1 列，再加 "…"。
std::string 截断(std::string_view 可见串, int 预算);
}  // namespace 禾语终端::交互编辑::显示
