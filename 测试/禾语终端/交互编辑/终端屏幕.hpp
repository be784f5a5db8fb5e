// 测试用的小终端模型：把写给终端的字节演成一屏字，并把转义序列写成看得懂的符号。
// 行为照 xterm：写满一行后光标停在末列、下一个字符才折行；末列放不下的宽字符挪到下一行；
// 最底一行再换行就上卷。只认编辑器用到的序列：CR、LF、BEL、ESC[nA、ESC[2K、ESC[K、ESC[…m；
// 模式开关 ESC[?…h、ESC[?…l（括号粘贴）不改屏幕。
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "禾语终端/交互编辑/显示宽度.hpp"

// 写 splits the bytes into controls, sequences and characters, which move the cursor or change the
// grid that 行 reads back. A cell is empty, holds one character with its combining marks, or holds
// 右半格. 列_ stays inside the row; a full row is recorded in 待折_ instead.
class 终端屏幕 {
 public:
  终端屏幕(int 行数, int 列数) : 行数_(行数), 列数_(列数), 格_(行数, std::vector<std::string>(列数)) {}

  // 行规程的输出后处理（ONLCR）已在字节里时传 假。
  void 写(std::string_view 字节, bool 换行带回车 = false) {
    for (size_t i = 0; i < 字节.size();) {
      unsigned char b = static_cast<unsigned char>(字节[i]);
      if (b == 0x1B && i + 1 < 字节.size() && 字节[i + 1] == '[') {
        size_t k = i + 2;
        while (k < 字节.size() && !(字节[k] >= 0x40 && 字节[k] <= 0x7E)) ++k;
        // No parse state survives the call, so a sequence has to arrive whole; an unfinished tail
        // is dropped.
        if (k == 字节.size()) break;
        控制序列(std::string(字节.substr(i + 2, k - i - 2)), 字节[k]);
        i = k + 1;
      } else if (b == '\r') {
        列_ = 0, 待折_ = false, ++i;
      } else if (b == '\n') {
        if (换行带回车) 列_ = 0;
        下一行(), ++i;
      } else if (b == 7) {
        ++响铃次数, ++i;
      } else {
        size_t 长 = 字符长(字节, i);
        写字符(字节.substr(i, 长));
        i += 长;
      }
    }
  }

  // 第 r 行的字（去掉行尾空白；宽字符的右半格不占字）。
  std::string 行(int r) const {
    std::string s;
    for (const auto &格 : 格_[r]) s += 格 == 右半格 ? "" : 格.empty() ? " " : 格;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::vector<std::string> 全部行() const {
    std::vector<std::string> 行们;
    for (int r = 0; r < 行数_; ++r) 行们.push_back(行(r));
    while (!行们.empty() && 行们.back().empty()) 行们.pop_back();
    return 行们;
  }
  int 光标行() const { return 行_; }
  // A pending wrap is reported as 列数_, one past the last cell, to tell a full row from a cursor
  // merely standing on that cell.
  int 光标列() const { return 待折_ ? 列数_ : 列_; }
  int 响铃次数 = 0;
  int 上卷行数 = 0;

 private:
  // Differs from an empty cell so that 行 adds nothing for it, where a blank adds a space.
  static inline const std::string 右半格 = "\x01";

  static size_t 字符长(std::string_view s, size_t i) {
    size_t 长 = 1;
    while (i + 长 < s.size() && (static_cast<unsigned char>(s[i + 长]) & 0xC0) == 0x80) ++长;
    return 长;
  }
  static char32_t 码位(std::string_view 字) {
    unsigned char 首 = static_cast<unsigned char>(字[0]);
    if (首 < 0x80 || 字.size() == 1) return 首;
    // The shift strips the length bits of the lead byte. For 中 (E4 B8 AD) the mask is 0x0F, and
    // the value grows 4, 0x138, 0x4E2D.
    char32_t c = 首 & (0x7F >> 字.size());
    for (size_t k = 1; k < 字.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(字[k]) & 0x3F);
    return c;
  }
  void 下一行() {
    待折_ = false;
    if (行_ + 1 < 行数_) {
      ++行_;
      return;
    }
    // On the bottom row 行_ stays put and the contents move up by one.
    格_.erase(格_.begin());
    格_.emplace_back(列数_);
    ++上卷行数;
  }
  void 写字符(std::string_view 字) {
    int 宽 = 禾语终端::交互编辑::显示::码位宽度(码位(字));
    if (宽 == 0) {
      // A zero-width character joins the cell before the cursor. While a wrap is pending, 列_
      // already names that cell. At the start of a row it is dropped.
      if (列_ > 0 || 待折_) 格_[行_][待折_ ? 列_ : 列_ - 1] += 字;
      return;
    }
    // In 5 columns at 列_ 4, a wide character needs 6 and wraps, while a narrow one needs exactly 5
    // and fits.
    if (待折_ || 列_ + 宽 > 列数_) {
      列_ = 0;
      下一行();
    }
    格_[行_][列_] = std::string(字);
    if (宽 == 2 && 列_ + 1 < 列数_) 格_[行_][列_ + 1] = 右半格;
    if (列_ + 宽 >= 列数_) {
      列_ = 列数_ - 1, 待折_ = true;
    } else {
      列_ += 宽;
    }
  }
  void 清格(int r, int 从, int 到) {
    for (int c = 从; c < 到; ++c) 格_[r][c].clear();
  }
  void 控制序列(const std::string &参数串, char 终) {
    if (参数串.starts_with("?")) return;
    int n = 参数串.empty() ? 0 : std::stoi(参数串);
    if (终 == 'A') {
      // A missing or zero count moves up one row, and the move stops at the top row.
      行_ = std::max(0, 行_ - std::max(n, 1)), 待折_ = false;
    } else if (终 == 'K') {
      if (n == 2) 清格(行_, 0, 列数_);
      else if (n == 0) 清格(行_, 列_, 列数_);
    }
  }

  int 行数_, 列数_;
  std::vector<std::vector<std::string>> 格_;
  int 行_ = 0, 列_ = 0;
  bool 待折_ = false;
};

// 字节的可读形式：ESC 写成 ␛，CR ␍，LF ␊，BEL ␇，其余控制字节写成 ⟨十六进制⟩。
inline std::string 可读字节(std::string_view 字节) {
  std::string s;
  for (unsigned char b : 字节) {
    if (b == 0x1B) s += "␛";
    else if (b == '\r') s += "␍";
    else if (b == '\n') s += "␊\n";
    else if (b == 7) s += "␇";
    else if (b < 0x20 || b == 0x7F) {
      // Two digits are written per byte, so 0x1F becomes ⟨1F⟩.
      static const char 数字[] = "0123456789ABCDEF";
      s += "⟨";
      s += 数字[b >> 4];
      s += 数字[b & 15];
      s += "⟩";
    } else {
      s += static_cast<char>(b);
    }
  }
  return s;
}
