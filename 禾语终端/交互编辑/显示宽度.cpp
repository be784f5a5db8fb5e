/*
 * Lays out text by terminal columns. 可见形式 first replaces bytes that a terminal would act on or
 * reject; measuring, wrapping and truncating then take that visible string and walk it through 逐个,
 * which splits it into colour sequences and characters with their widths. Measuring sums the
 * widths, wrapping breaks rows on them, and truncation copies until they exceed the budget.
 */
#include "禾语终端/交互编辑/显示宽度.hpp"

#include <algorithm>
#include <cstdint>

#include "标准库/数据结构/字符串术.hpp"

namespace 禾语终端::交互编辑::显示 {
namespace {
using 标准库::数据结构::字符串术::解一个字符;
using 标准库::数据结构::字符串术::解出字符;
constexpr std::string_view 替换字符 = "\xEF\xBF\xBD";

// s[i] 起的一个字符，坏的 UTF-8 只占一个字节、码位 −1。
解出字符 解一个(std::string_view s, size_t i) {
  return 解一个字符(reinterpret_cast<const unsigned char *>(s.data()), s.size(), i);
}

// 颜色序列 ESC [ 参数 m 的长度，不是则 0。
size_t 颜色序列长(std::string_view s, size_t i) {
  if (i + 1 >= s.size() || s[i] != '\x1B' || s[i + 1] != '[') return 0;
  size_t k = i + 2;
  while (k < s.size() && ((s[k] >= '0' && s[k] <= '9') || s[k] == ';')) ++k;
  return k < s.size() && s[k] == 'm' ? k + 1 - i : 0;
}

// 逐个走可见串里的字符：颜色序列交给 序列(片)，字符交给 字符(片, 宽)。
template <class 序列处理, class 字符处理>
void 逐个(std::string_view s, 序列处理 序列, 字符处理 字符) {
  for (size_t i = 0; i < s.size();) {
    if (size_t n = 颜色序列长(s, i)) {
      序列(s.substr(i, n));
      i += n;
      continue;
    }
    解出字符 d = 解一个(s, i);
    字符(s.substr(i, d.长), d.码位 < 0 ? 1 : 码位宽度(static_cast<char32_t>(d.码位)));
    i += d.长;
  }
}
}  // namespace

int 码位宽度(char32_t 码位) {
  if (码位 < 0x300) return 1;
  const 宽度区间 *末 = 宽度区间表 + 宽度区间数;
  // upper_bound finds the first interval starting after 码位, so the candidate is the one before it;
  // this relies on the table being sorted and its intervals not overlapping.
  const 宽度区间 *p = std::upper_bound(宽度区间表, 末, 码位, [](char32_t c, const 宽度区间 &区) { return c < 区.起; });
  if (p == 宽度区间表 || 码位 > (p - 1)->止) return 1;
  return (p - 1)->宽;
}

std::string 可见形式(std::string_view 文本, bool 保留颜色) {
  std::string 出;
  出.reserve(文本.size());
  for (size_t i = 0; i < 文本.size();) {
    if (size_t n = 保留颜色 ? 颜色序列长(文本, i) : 0) {
      出.append(文本.substr(i, n));
      i += n;
      continue;
    }
    解出字符 d = 解一个(文本, i);
    if (d.码位 < 0 || (d.码位 >= 0x80 && d.码位 < 0xA0)) {
      出.append(替换字符);
    } else if (d.码位 < 0x20 || d.码位 == 0x7F) {
      出.push_back('^');
      // Flipping bit 6 gives the caret letter: 0x03 becomes 0x43, C, and 0x7F becomes 0x3F, the
      // question mark.
      出.push_back(static_cast<char>(d.码位 ^ 0x40));
    } else {
      出.append(文本.substr(i, d.长));
    }
    i += d.长;
  }
  return 出;
}

int 显示宽度(std::string_view 可见串) {
  int 宽 = 0;
  逐个(可见串, [](std::string_view) {}, [&](std::string_view, int w) { 宽 += w; });
  return 宽;
}

排版结果 排成行(std::string_view 可见串, int 列数) {
  排版结果 r{std::string(), 0, false};
  r.写出.reserve(可见串.size() + 8);
  int 列 = 0;  // 等于 列数 时光标停在行末，下一个字符才折到下一行
  逐个(
      可见串, [&](std::string_view 片) { r.写出.append(片); },
      [&](std::string_view 片, int w) {
        if (列数 > 0 && w > 0 && 列 + w > 列数) {
          // With 列数 10 and 列 9, a character of width 2 gets one filling space and starts row 1; at
          // 列 10 no space is needed.
          if (列 < 列数) r.写出.append(static_cast<size_t>(列数 - 列), ' ');
          ++r.光标行;
          列 = 0;
        }
        r.写出.append(片);
        列 += w;
      });
  r.停在行末 = 列数 > 0 && 列 >= 列数;
  return r;
}

std::string 截断(std::string_view 可见串, int 预算) {
  if (显示宽度(可见串) <= 预算) return std::string(可见串);
  std::string 出;
  int 宽 = 0;
  bool 满 = false;
  逐个(
      可见串, [&](std::string_view 片) { 出.append(片); },
      [&](std::string_view 片, int w) {
        // One column is kept for the ellipsis. 满 stays set so that a narrow character cannot slip
        // in after a wide one was refused, while colour sequences are still copied.
        if (满 || 宽 + w > 预算 - 1) {
          满 = true;
          return;
        }
        出.append(片);
        宽 += w;
      });
  if (预算 >= 1) 出.append("…");
  return 出;
}
}  // namespace 禾语终端::交互编辑::显示
