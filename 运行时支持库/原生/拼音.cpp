/*
 * Turns UTF-8 text into lowercase Latin spelling or initials. 转写 walks the text once, gathers runs
 * of known Chinese characters for 读汉字段 to split into words, looks up other characters singly, and
 * feeds bytes to an output object that filters, lowercases and counts them. Outputs count past
 * their capacity, so callers try a stack buffer first and run the same pass again when the length
 * shows it was too small. Without the tables, only ASCII letters and digits survive.
 */
#include "拼音.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "字符串.hpp"
#include "运行时栈.hpp"
#ifndef 禾语_无拼音表
#include "拼音词表.hpp"
#endif

namespace {
// C 区域的 isalnum：只有 ASCII 字母与数字。
inline bool 是字母数字(unsigned char c) {
  // Setting bit 0x20 folds A–Z onto a–z; the neighbours stay outside, since '@' becomes 0x60 and
  // '[' becomes 0x7B.
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}
inline char 小写(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); }

// 逐字节收下拉丁文本：写进 出 的前 容量 个字节，长 数全部。
struct 拼写输出 {
  char *出;
  uint64_t 容量;
  bool 首字母;
  uint64_t 长 = 0;
  bool 前为字母数字 = false;

  void 收(unsigned char c) {
    bool 字母数字 = 是字母数字(c);
    // In initials mode a byte counts only when the one before it was a separator, so "ab 12" gives
    // "a1" while full mode gives "ab12".
    if (字母数字 && (!首字母 || !前为字母数字)) {
      // The length grows even when the byte does not fit; callers compare it with the capacity to
      // decide on a second pass.
      if (长 < 容量) 出[长] = 小写(c);
      ++长;
    }
    前为字母数字 = 字母数字;
  }
  // 非字母数字的分隔（其他文字的字节、码位表里没有的字符）。
  void 隔开() { 前为字母数字 = false; }
};

// 同一遍转写同时收下全拼与首字母。
struct 两式输出 {
  拼写输出 全, 首;
  void 收(unsigned char c) {
    全.收(c);
    首.收(c);
  }
  void 隔开() {
    全.隔开();
    首.隔开();
  }
};

#ifndef 禾语_无拼音表
// 词表里的一段汉字（字号）按词读：最大概率切分，即各词代价之和最小（动态规划），
// 不在任何词里的字是它自己，按邻字读（落单读音）。每个音节与左右隔开。
constexpr int 段长上限 = 128;

// 长 L、首字为 号[0] 的词里找 号[1…L−1]；找到时给出代价与读法。
bool 查词(const uint16_t *号, int L, uint8_t &代价, uint16_t &读法) {
  const 词表词组 &组 = 词表词组们[L];
  uint32_t 低 = 组.首字起[号[0]], 高 = 组.首字起[号[0] + 1];
  const int 尾长 = L - 1;
  while (低 < 高) {
    uint32_t 中 = 低 + (高 - 低) / 2;
    const uint16_t *尾 = 组.尾 + static_cast<uint64_t>(中) * 尾长;
    int 比 = 0;
    // The tail is compared number by number in the table's sort order, and the first difference
    // decides which half to keep.
    for (int t = 0; t < 尾长 && 比 == 0; ++t) 比 = 尾[t] < 号[1 + t] ? -1 : 尾[t] > 号[1 + t] ? 1 : 0;
    if (比 == 0) {
      代价 = 组.代价[中];
      读法 = 组.读法[组.读法号[中]];
      return true;
    }
    if (比 < 0) 低 = 中 + 1;
    else 高 = 中;
  }
  return false;
}

// 多音字 字 以 邻 为左邻（边 0）或右邻（边 1）时的读音序号；表里没有时 −1。
int 邻字读音(uint16_t 字, uint16_t 邻, uint32_t 边) {
  // The low two bits of the key are zero, so lower_bound lands on the entry for this pair whatever
  // reading index it carries; the shifted comparison then confirms the match.
  const uint32_t 键 = ((static_cast<uint32_t>(字) << 词表邻号位 | 邻) << 1 | 边) << 2;
  const uint32_t *末 = 词表邻字读 + 词表邻字读数;
  const uint32_t *p = std::lower_bound(词表邻字读, 末, 键);
  return p != 末 && (*p >> 2) == (键 >> 2) ? static_cast<int>(*p & 3) : -1;
}

// 多音字 字 在数字之后落单时的读音序号；表里没有时 −1。
int 数后读音(uint16_t 字) {
  const uint32_t *末 = 词表数后读 + 词表数后读数;
  const uint32_t *p = std::lower_bound(词表数后读, 末, static_cast<uint32_t>(字) << 2);
  return p != 末 && (*p >> 2) == 字 ? static_cast<int>(*p & 3) : -1;
}

bool 是数词(uint16_t 字) { return std::binary_search(词表数词, 词表数词 + 词表数词数, 字); }
bool 是单用字(uint16_t 字) { return std::binary_search(词表单用字, 词表单用字 + 词表单用字数, 字); }

// 多音字 字 落单、与一边也落单的邻字像是一个两字词时，按它在词里的位置（0 首字、1 末字）的读音序号；
// 表里没有时 −1。
int 位置读音(uint16_t 字, uint32_t 位) {
  const uint32_t 键 = (static_cast<uint32_t>(字) * 2 + 位) << 2;
  const uint32_t *末 = 词表位读 + 词表位读数;
  const uint32_t *p = std::lower_bound(词表位读, 末, 键);
  return p != 末 && (*p >> 2) == (键 >> 2) ? static_cast<int>(*p & 3) : -1;
}

// 段里第 i 个字落单时的读音序号：多音字先看左邻，再看左边是不是数字（段前紧挨着阿拉伯数字或
// 左邻是数词），再看右邻，再看左邻或右邻是否也落单（按在两字词里的位置），都没有读最常见的音。
uint8_t 落单读音(const uint16_t *号, const uint8_t *词长, int n, int i, bool 段前数字) {
  uint16_t 字 = 号[i];
  // With fewer than two readings there is nothing to choose, so the neighbour tables are skipped.
  if (词表字读音起[字 + 1] - 词表字读音起[字] < 2) return 0;
  int 序 = i > 0 ? 邻字读音(字, 号[i - 1], 0) : -1;
  if (序 < 0 && (i > 0 ? 是数词(号[i - 1]) : 段前数字)) 序 = 数后读音(字);
  if (序 < 0 && i + 1 < n) 序 = 邻字读音(字, 号[i + 1], 1);
  if (序 < 0) {
    if (i > 0 && 词长[i - 1] == 1) {
      if (!是单用字(号[i - 1])) 序 = 位置读音(字, 1);
    } else if (i + 1 < n && 词长[i + 1] == 1 && !是单用字(号[i + 1])) 序 = 位置读音(字, 0);
  }
  return static_cast<uint8_t>(序 < 0 ? 0 : 序);
}

template <class 输出类>
void 读汉字段(const uint16_t *号, int n, bool 段前数字, 输出类 &输出) {
  uint32_t 最小[段长上限 + 1];
  uint8_t 词长[段长上限 + 1];
  uint16_t 读法[段长上限 + 1];
  最小[0] = 0;
  for (int j = 1; j <= n; ++j) 最小[j] = UINT32_MAX;
  for (int i = 0; i < n; ++i) {
    // The one-character step makes every position reachable, so 最小[i] is already finite here. With
    // at most 128 steps of at most 255, the sums stay far below UINT32_MAX.
    uint32_t 单 = 最小[i] + 词表字代价[号[i]];
    if (单 < 最小[i + 1]) {
      最小[i + 1] = 单;
      词长[i + 1] = 1;
      读法[i + 1] = 0;
    }
    for (int L = 2; L <= 词表最长词 && i + L <= n; ++L) {
      uint8_t 代价;
      uint16_t 法;
      if (!查词(号 + i, L, 代价, 法)) continue;
      // The strict comparison keeps the earlier candidate on a tie. Starts are tried from left to
      // right, so for a given end the longer word wins.
      if (最小[i] + 代价 < 最小[i + L]) {
        最小[i + L] = 最小[i] + 代价;
        词长[i + L] = static_cast<uint8_t>(L);
        读法[i + L] = 法;
      }
    }
  }
  // 从尾倒着找出每个字所在的词长与读音序号（落单的字要看左右邻是否也落单，后定），再顺着写出。
  uint8_t 序号[段长上限], 所在词长[段长上限];
  for (int j = n; j > 0; j -= 词长[j])
    for (int t = 0; t < 词长[j]; ++t) {
      所在词长[j - 词长[j] + t] = 词长[j];
      // Readings are packed two bits per character, first character lowest: 9 is binary 1001,
      // giving index 1 for the first character and 2 for the second.
      序号[j - 词长[j] + t] = static_cast<uint8_t>((读法[j] >> (2 * t)) & 3);
    }
  for (int i = 0; i < n; ++i)
    if (所在词长[i] == 1) 序号[i] = 落单读音(号, 所在词长, n, i, 段前数字);
  for (int i = 0; i < n; ++i) {
    uint16_t 音 = 词表字读音[词表字读音起[号[i]] + 序号[i]];
    输出.隔开();
    for (uint16_t k = 词表音节起[音]; k < 词表音节起[音 + 1]; ++k) 输出.收(static_cast<unsigned char>(词表音节池[k]));
    输出.隔开();
  }
}

// 々 重复前一个字（人々 读 renren）。
constexpr int32_t 叠字符 = 0x3005;

// 把文本转成拉丁拼写并收进 输出：ASCII 原样；词表里的汉字成段按词读；
// 其余字符查码位表：汉字的音节与左右隔开，其他文字的拼写接着左右的字母；
// 表里没有的字符与不合法的字节都是分隔。紧跟汉字的 々 当那个汉字读。
template <class 输出类>
void 转写(const unsigned char *s, uint64_t n, 输出类 &输出) {
  uint64_t p = 0;
  uint16_t 段[段长上限];
  int32_t 前汉字 = -1;  // 紧挨在 p 前的汉字的码位，前面不是汉字时 −1
  auto 解字 = [&]() {
    解出字符 d = 解一个字符(s, n, p);
    // Only the code point is replaced; the byte length stays that of the mark itself, so p still
    // advances correctly.
    if (d.码位 == 叠字符 && 前汉字 >= 0) d.码位 = 前汉字;
    return d;
  };
  while (p < n) {
    if (s[p] < 0x80) {
      输出.收(s[p++]);
      前汉字 = -1;
      continue;
    }
    解出字符 d = 解字();
    if (d.码位 < 0) {
      输出.隔开();
      前汉字 = -1;
      ++p;
      continue;
    }
    uint16_t 字 = 词表字号(static_cast<uint32_t>(d.码位));
    if (字 != 0) {
      // 收下一段词表里的字（太长的段切开）。
      const bool 段前数字 = p > 0 && s[p - 1] >= '0' && s[p - 1] <= '9';
      int 段长 = 0;
      do {
        段[段长++] = 字;
        前汉字 = d.码位;
        p += d.长;
        // Stopping here leaves p on an unread byte for the outer loop. When a run is cut at the
        // limit, 前汉字 survives, so a repeat mark opening the next run still works.
        if (p >= n || 段长 == 段长上限 || s[p] < 0x80) break;
        d = 解字();
      } while (d.码位 >= 0 && (字 = 词表字号(static_cast<uint32_t>(d.码位))) != 0);
      读汉字段(段, 段长, 段前数字, 输出);
      continue;
    }
    p += d.长;
    uint16_t 项 = 拼音表项(static_cast<uint32_t>(d.码位));
    bool 汉字 = (项 & 拼音表汉字标记) != 0;
    前汉字 = 汉字 ? d.码位 : -1;
    if (项 == 0) {
      输出.隔开();
      continue;
    }
    uint16_t 号 = 项 & static_cast<uint16_t>(~拼音表汉字标记);
    const char *拼 = 拼写池 + 拼写起点[号];
    const char *拼末 = 拼写池 + 拼写起点[号 + 1];
    if (汉字) 输出.隔开();
    for (; 拼 < 拼末; ++拼) 输出.收(static_cast<unsigned char>(*拼));
    if (汉字) 输出.隔开();
  }
}
#endif
}  // namespace

#ifndef 禾语_无拼音表
uint64_t 拉丁拼写(const unsigned char *s, uint64_t n, int 标志, char *出, uint64_t 容量) {
  拼写输出 输出{出, 容量, 标志 == 1};
  转写(s, n, 输出);
  return 输出.长;
}
#endif

值 拉丁拼写回退(值 s, 调用处 处) {
  uint64_t n = 串长度(s);
  // An ASCII byte yields at most one output byte and other characters yield none, so n bytes
  // suffice; the extra one avoids a zero-sized request.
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
      // A truncated last character may carry p past n, which simply ends the loop.
      p += 首字节所示长度(c);
    }
  }
  值 r = 新建堆串(缓冲, 长, 处);
  std::free(缓冲);
  return r;
}

值 拼写转禾语值(值 s, [[maybe_unused]] int 标志, 调用处 处) {
#ifdef 禾语_无拼音表
  return 拉丁拼写回退(s, 处);
#else
  // 先转进栈上的缓冲并数出长度，再建新堆串（分配可能回收，之后重取字节）；缓冲放不下时再转一遍。
  char 缓冲[256];
  uint64_t 长 = 拉丁拼写(reinterpret_cast<const unsigned char *>(串字节(s)), 串长度(s), 标志, 缓冲, sizeof 缓冲);
  值 r = 新建堆串(长, {&s}, 处);
  char *出 = 可写字节(r);
  if (长 <= sizeof 缓冲) std::memcpy(出, 缓冲, 长);
  else 拉丁拼写(reinterpret_cast<const unsigned char *>(串字节(s)), 串长度(s), 标志, 出, 长);
  return r;
#endif
}

值 禾语_字符串转无调拼音(值 s) { return 拼写转禾语值(s, 0); }
值 禾语_字符串转拼音首字母(值 s) { return 拼写转禾语值(s, 1); }

值 禾语_字符串转拼音两式(值 s) {
#ifdef 禾语_无拼音表
  值 r = 拉丁拼写回退(s);
  return 元组(r, r);
#else
  // 一遍转进栈上的缓冲；放不下时按数出的长度再转一遍。首字母不比全拼长，全拼放得下它也放得下。
  const auto *b = reinterpret_cast<const unsigned char *>(串字节(s));
  char 全缓冲[256], 首缓冲[256];
  两式输出 输出{{全缓冲, sizeof 全缓冲, false}, {首缓冲, sizeof 首缓冲, true}};
  转写(b, 串长度(s), 输出);
  std::string 长全, 长首;
  if (输出.全.长 > sizeof 全缓冲) {
    长全.resize(输出.全.长);
    长首.resize(输出.首.长);
    // Reassigning both outputs resets their lengths and separator state, so the second pass starts
    // afresh.
    输出 = {{长全.data(), 长全.size(), false}, {长首.data(), 长首.size(), true}};
    转写(b, 串长度(s), 输出);
  }
  const uint64_t 全长 = 输出.全.长, 首长 = 输出.首.长;
  // Both strings and the two-slot pair are reserved together, so no collection can come between
  // them and leave 全 stale. The spellings sit in native buffers, unaffected by a collection here.
  已备空间 备(堆串槽位数(全长 + 1) + 堆串槽位数(首长 + 1) + 2, {&s});
  值 全 = 在已备空间建堆串(输出.全.出, 全长);
  值 首 = 在已备空间建堆串(输出.首.出, 首长);
  return 元组(全, 首);
#endif
}
