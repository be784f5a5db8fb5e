#include "拼音.hpp"

#include <cstdlib>
#include <cstring>

#include "杂项.hpp"
#include "运行时栈.hpp"
#ifndef 禾语_无拼音表
#include "拼音表.hpp"
#endif

namespace {
// C 区域的 isalnum：只有 ASCII 字母与数字。
inline bool 是字母数字(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}
inline char 小写(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); }

// 逐字节收下拉丁文本；出 为空时只数长度。
struct 拼写输出 {
  char *出;
  bool 首字母;
  uint64_t 长 = 0;
  bool 前为字母数字 = false;

  void 收(unsigned char c) {
    bool 字母数字 = 是字母数字(c);
    if (字母数字 && (!首字母 || !前为字母数字)) {
      if (出) 出[长] = 小写(c);
      ++长;
    }
    前为字母数字 = 字母数字;
  }
  // 非字母数字的分隔（其他文字的字节、码位表里没有的字符）。
  void 隔开() { 前为字母数字 = false; }
};

#ifndef 禾语_无拼音表
// 解一个 UTF-8 字符（拒绝过长编码与代理码位）；不合法时返回 −1。
int32_t 解码(const unsigned char *s, uint64_t n, uint64_t p, uint64_t &宽) {
  unsigned char c = s[p];
  uint32_t 码位, 下限 = 0x80, 上限 = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    宽 = 2;
    码位 = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    宽 = 3;
    码位 = c & 0x0F;
    if (c == 0xE0) 下限 = 0xA0;
    if (c == 0xED) 上限 = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    宽 = 4;
    码位 = c & 0x07;
    if (c == 0xF0) 下限 = 0x90;
    if (c == 0xF4) 上限 = 0x8F;
  } else {
    return -1;
  }
  if (n - p < 宽) return -1;
  for (uint64_t k = 1; k < 宽; ++k) {
    unsigned char d = s[p + k];
    if (d < (k == 1 ? 下限 : 0x80) || d > (k == 1 ? 上限 : 0xBF)) return -1;
    码位 = (码位 << 6) | (d & 0x3F);
  }
  return static_cast<int32_t>(码位);
}

// 把文本按码位表转成拉丁拼写并收进 输出：ASCII 原样；汉字的音节与左右隔开；
// 其他文字的拼写接着左右的字母；表里没有的字符与不合法的字节都是分隔。
void 转写(const unsigned char *s, uint64_t n, 拼写输出 &输出) {
  uint64_t p = 0;
  while (p < n) {
    if (s[p] < 0x80) {
      输出.收(s[p++]);
      continue;
    }
    uint64_t 宽;
    int32_t 码位 = 解码(s, n, p, 宽);
    if (码位 < 0) {
      输出.隔开();
      ++p;
      continue;
    }
    p += 宽;
    uint16_t 项 = 拼音表项(static_cast<uint32_t>(码位));
    if (项 == 0) {
      输出.隔开();
      continue;
    }
    uint16_t 号 = 项 & static_cast<uint16_t>(~拼音表汉字标记);
    const char *拼 = 拼写池 + 拼写起点[号];
    const char *拼末 = 拼写池 + 拼写起点[号 + 1];
    bool 汉字 = (项 & 拼音表汉字标记) != 0;
    if (汉字) 输出.隔开();
    for (; 拼 < 拼末; ++拼) 输出.收(static_cast<unsigned char>(*拼));
    if (汉字) 输出.隔开();
  }
}
#endif
}  // namespace

值 拉丁拼写回退(值 s) {
  uint64_t n = 串长度(s);
  char *缓冲 = static_cast<char *>(std::malloc(n + 1));
  if (!缓冲) 报错并中止("无法为拉丁拼写分配内存");
  const auto *b = reinterpret_cast<const unsigned char *>(串字节(s));
  uint64_t 长 = 0;
  for (uint64_t p = 0; p < n;) {
    unsigned char c = b[p];
    if (c < 0x80) {
      if (是字母数字(c)) 缓冲[长++] = 小写(c);
      ++p;
    } else {
      p += (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    }
  }
  值 r = 新建堆串(缓冲, 长);
  std::free(缓冲);
  return r;
}

值 拼写转禾语值(值 s, [[maybe_unused]] int 标志) {
#ifdef 禾语_无拼音表
  return 拉丁拼写回退(s);
#else
  // 先数长度，再直接写进新堆串（分配可能回收，之后重取字节）。
  拼写输出 计数{nullptr, 标志 == 1};
  转写(reinterpret_cast<const unsigned char *>(串字节(s)), 串长度(s), 计数);
  值 r = 新建堆串(计数.长, {&s});
  拼写输出 写{const_cast<char *>(串字节(r)), 标志 == 1};
  转写(reinterpret_cast<const unsigned char *>(串字节(s)), 串长度(s), 写);
  return r;
#endif
}

值 禾语_字符串转无调拼音(值 s) { return 拼写转禾语值(s, 0); }
值 禾语_字符串转拼音首字母(值 s) { return 拼写转禾语值(s, 1); }
