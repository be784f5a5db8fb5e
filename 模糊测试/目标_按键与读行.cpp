// 从管道读按键与读行：同一串字节经管道进标准输入，按键的分组与行的切分和参照比对。
// 写端在读之前就关了，转义键后面的等待立刻见分晓（有字节就读，没有就是文件尾）。
#include <unistd.h>

#include <cstdio>

#include "标准库/输入输出/笔.hpp"
#include "模糊测试/模糊辅助.hpp"

namespace 笔 = 标准库::输入输出::笔;

namespace {
// This caps one escape key, the escape byte included; bytes after the sixteenth are grouped
// afresh.
constexpr size_t 按键上限 = 16;

// 字节全在管道里时的按键分组：转义键带上其后的字节直到十六个；以粘贴开始打头的，到粘贴结束为止是一键：
// 其中有 Ctrl-C 就是 Ctrl-C，否则是第一个换行之前的文字（去掉控制字符），结束之后的字节另起；UTF-8 首字节带上它声明的续字节数（不足就到结尾），
// 中途遇到不是续字节的字节时，坏的首字节连同已收的续字节都不算键，那个字节另起；其余字节各成一键。
std::vector<std::string> 按键参照(const std::string &s) {
  const std::string 粘贴开始 = "\x1b[200~", 粘贴结束 = "\x1b[201~";
  std::vector<std::string> 键们;
  for (size_t i = 0; i < s.size();) {
    unsigned char 首 = static_cast<unsigned char>(s[i]);
    if (首 == 0x1B) {
      // The paste case is tested first, because otherwise its opening sequence would be taken as
      // an ordinary escape key together with the text behind it.
      size_t 长 = std::min(按键上限, s.size() - i);
      if (s.compare(i, 粘贴开始.size(), 粘贴开始) == 0 && 长 >= 粘贴开始.size()) {
        size_t 文起 = i + 粘贴开始.size(), 末 = s.find(粘贴结束, 文起);
        // A paste without its end marker runs to the end of the input.
        size_t 文止 = 末 == std::string::npos ? s.size() : 末;
        std::string 文字;
        // Only the first line is kept, and control bytes and 127 are dropped: a pasted "a", tab,
        // "b", newline, "c" becomes the key "ab". An empty result still counts as a key.
        for (size_t k = 文起; k < 文止 && s[k] != '\r' && s[k] != '\n'; ++k) {
          unsigned char b = static_cast<unsigned char>(s[k]);
          if (b >= 32 && b != 127) 文字 += s[k];
        }
        // Ctrl-C is looked for up to the end of the paste, so it also counts after the newline
        // where the collected text stopped. A miss gives npos, which is not below 文止.
        键们.push_back(s.find('\x03', 文起) < 文止 ? "\x03" : 文字);
        i = 末 == std::string::npos ? s.size() : 末 + 粘贴结束.size();
        continue;
      }
      键们.push_back(s.substr(i, 长));
      i += 长;
      continue;
    }
    // Stray continuation bytes and bytes from 0xF8 up get length 1 and become keys of their own.
    size_t 总数 = 首 >= 0xC0 && 首 <= 0xDF ? 2 : 首 >= 0xE0 && 首 <= 0xEF ? 3 : 首 >= 0xF0 && 首 <= 0xF7 ? 4 : 1;
    size_t j = i + 1;
    while (j < s.size() && j < i + 总数 && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    // Stopping short with input left means a byte that is not a continuation. For E4 41, E4 is
    // dropped and 41 becomes its own key; a sequence cut off by the end of input is kept below.
    if (j < s.size() && j < i + 总数) {
      i = j;  // 坏的首字节
      continue;
    }
    键们.push_back(s.substr(i, j - i));
    i = j;
  }
  return 键们;
}

// 按换行切行，每行去掉换行，再去掉紧挨的回车；最后一段没有换行也算一行（空的不算）。
std::vector<std::string> 读行参照(const std::string &s) {
  std::vector<std::string> 行们;
  size_t 起 = 0;
  // Text ending in a newline yields no extra line: "a\r\nb\n" gives "a" and "b", while a single
  // "\n" gives one empty line.
  while (起 < s.size()) {
    size_t 换 = s.find('\n', 起);
    size_t 止 = 换 == std::string::npos ? s.size() : 换;
    std::string 行 = s.substr(起, 止 - 起);
    // Removes one carriage return at most, so "a\r\r\n" keeps the first.
    if (!行.empty() && 行.back() == '\r') 行.pop_back();
    行们.push_back(行);
    起 = 换 == std::string::npos ? s.size() : 换 + 1;
  }
  return 行们;
}

// 把 s 放进一个新管道，读端接到标准输入。
void 接上输入(const std::string &s) {
  int 端[2];
  必须(pipe(端) == 0, "建管道");
  // Nobody reads yet, so a text larger than the pipe would block here; the caller limits it to
  // 4096 bytes.
  必须(write(端[1], s.data(), s.size()) == static_cast<ssize_t>(s.size()), "写管道");
  // While a write end stays open the reader would wait for more instead of seeing the end of the
  // file.
  close(端[1]);
  dup2(端[0], 0);
  // Standard input now holds its own copy of the read end. Keeping this one would use up a
  // descriptor on every call.
  close(端[0]);
  // The previous round read to the end of the file, and the flag kept in stdin would make later
  // reads fail although new bytes are there.
  clearerr(stdin);
}

// 反复调用 读者（一个无参的定义），直到 (阴, "")，收下每次的文本。
std::vector<std::string> 读到尾(值 &读者) {
  std::vector<std::string> 出;
  for (;;) {
    值 r = 应用(读者, {元});
    // The flag alone marks the end. An empty line or an empty paste arrives with a true flag and
    // is collected like other text.
    if (!取爻(元组元素(r, 0))) {
      必须相等(取文本(元组元素(r, 1)), "", "读到尾时的文本");
      return 出;
    }
    出.push_back(取文本(元组元素(r, 1)));
  }
}

void 比列(const std::vector<std::string> &实得, const std::vector<std::string> &应得, const char *什么,
        const std::string &输入) {
  必须(实得.size() == 应得.size(), 什么, "个数不同：" + 可见(输入));
  for (size_t i = 0; i < 实得.size(); ++i) 必须相等(实得[i], 应得[i], 什么);
}
}  // namespace

void 模糊一次(FuzzedDataProvider &料) {
  // 管道容量之内，写端一次写完。
  std::string s = 料.ConsumeBytesAsString(std::min<size_t>(料.remaining_bytes(), 4096));
  接上输入(s);
  比列(读到尾(笔::读取终端按键), 按键参照(s), "按键", s);
  // The key reader has drained the first pipe, so the same bytes are supplied again.
  接上输入(s);
  比列(读到尾(笔::尝试读取标准输入行), 读行参照(s), "行", s);
}
