// 文本：按词读的拼音对逐字查码位表、对 ICU 转写；通字符拆拼与子串查找随长度线性增长。
#include <string>
#include <vector>

#include "基准辅助.hpp"
#include "标准库/数据结构/字符串术.hpp"
#include "运行时支持库/原生/字符串.hpp"
#include "运行时支持库/原生/拼音.hpp"
#include "运行时支持库/原生/拼音表.hpp"
#ifdef 禾语_基准有ICU
#include <unicode/translit.h>
#endif

namespace {
namespace 术 = 标准库::数据结构::字符串术;

// 常见的二至四字程序名，多音字不少。
const char *const 名字们[] = {"终端", "组织度", "文档管理", "计算器", "银行对账", "重庆旅行", "音乐", "地图",
                             "长大", "记事本", "调整行程", "重启服务"};
constexpr int64_t 名字数 = sizeof 名字们 / sizeof 名字们[0];

// The names are static strings, which collections do not move, so a plain vector can hold them
// without being a root.
void 按词拼音(benchmark::State &状态) {
  std::vector<值> 名;
  for (auto n : 名字们) 名.push_back(静态串值(n));
  for (auto _ : 状态)
    for (值 n : 名) benchmark::DoNotOptimize(禾语_字符串转无调拼音(n));
  // One iteration converts all 12 names, so the rate is per name.
  状态.SetItemsProcessed(状态.iterations() * 名字数);
}
BENCHMARK(按词拼音);

void 按词首字母(benchmark::State &状态) {
  std::vector<值> 名;
  for (auto n : 名字们) 名.push_back(静态串值(n));
  for (auto _ : 状态)
    for (值 n : 名) benchmark::DoNotOptimize(禾语_字符串转拼音首字母(n));
  状态.SetItemsProcessed(状态.iterations() * 名字数);
}
BENCHMARK(按词首字母);

// 对照：不切分，每个字查码位表的一个读音（按词读之前的做法），同样先数长度再写进新堆串。
uint64_t 逐字转写(const unsigned char *s, uint64_t n, char *出) {
  // Returns the output length and writes only when 出 is non-null, so the same code serves for
  // measuring and for filling.
  uint64_t 长 = 0;
  for (uint64_t p = 0; p < n;) {
    uint32_t 码位 = s[p];
    // The lead byte fixes the sequence length. For 终 (E7 BB 88) 宽 is 3, the mask leaves 7, and the
    // two continuation bytes turn that into 0x1FB and then 0x7EC8.
    int 宽 = 码位 < 0x80 ? 1 : 码位 < 0xE0 ? 2 : 码位 < 0xF0 ? 3 : 4;
    码位 &= 宽 == 1 ? 0x7F : 宽 == 2 ? 0x1F : 宽 == 3 ? 0x0F : 0x07;
    // The p + k < n test stops a sequence cut off at the end from reading past the input.
    for (int k = 1; k < 宽 && p + k < n; ++k) 码位 = (码位 << 6) | (s[p + k] & 0x3F);
    p += 宽;
    // Clearing the Han flag leaves the spelling number. Its letters run from 拼写起点[项] up to the
    // next start, so number 0, the empty spelling, adds nothing.
    uint16_t 项 = 拼音表项(码位) & static_cast<uint16_t>(~拼音表汉字标记);
    for (uint32_t k = 拼写起点[项]; k < 拼写起点[项 + 1]; ++k, ++长)
      if (出) 出[长] = 拼写池[k];
  }
  return 长;
}

void 逐字拼音(benchmark::State &状态) {
  std::vector<值> 名;
  for (auto n : 名字们) 名.push_back(静态串值(n));
  for (auto _ : 状态)
    for (值 n : 名) {
      const auto *b = reinterpret_cast<const unsigned char *>(串字节(n));
      // The first pass only measures. Allocation may collect, so n is passed as a root; b can
      // still be used afterwards because the names are static strings that do not move.
      值 r = 新建堆串(逐字转写(b, 串长度(n), nullptr), {&n});
      逐字转写(b, 串长度(n), 可写字节(r));
      benchmark::DoNotOptimize(r);
    }
  状态.SetItemsProcessed(状态.iterations() * 名字数);
}
BENCHMARK(逐字拼音);

#ifdef 禾语_基准有ICU
// 平台服务做的两步：转成拉丁字母，再去掉组合附标；结果取回 UTF-8。
void ICU转写(benchmark::State &状态) {
  UErrorCode 错 = U_ZERO_ERROR;
  // Built once outside the timed loop, so only the conversion is measured; it is owned here and
  // deleted at the end.
  icu::Transliterator *转写 =
      icu::Transliterator::createInstance("Any-Latin; NFD; [:Mn:] Remove; NFC", UTRANS_FORWARD, 错);
  if (U_FAILURE(错)) {
    状态.SkipWithError("ICU 转写器建不起来");
    return;
  }
  for (auto _ : 状态) {
    for (auto n : 名字们) {
      icu::UnicodeString 文 = icu::UnicodeString::fromUTF8(n);
      转写->transliterate(文);
      std::string 出;
      文.toUTF8String(出);
      benchmark::DoNotOptimize(出);
    }
  }
  状态.SetItemsProcessed(状态.iterations() * 名字数);
  delete 转写;
}
BENCHMARK(ICU转写);
#endif

// 长 n 字节的中英混排文本（静态存放，不随回收移动）。
const std::string &混排文本(size_t n) {
  // Texts are cached by length. A call with a new length may reallocate 存, so a returned reference
  // holds only until then.
  static std::vector<std::string> 存;
  for (auto &s : 存)
    if (s.size() == n) return s;
  std::string s;
  while (s.size() < n) s += "禾语终端 hysh ";
  // Cuts to exactly n bytes, even inside a character: 1,048,576 is 58,254 repeats of 18 bytes plus
  // 4, which leaves 禾 and one byte of 语.
  s.resize(n);
  存.push_back(s);
  return 存.back();
}

// 串转通字符 再 通字符转串，经调用协议。
void 通字符往返(benchmark::State &状态) {
  const std::string &s = 混排文本(static_cast<size_t>(状态.range(0)));
  // The cell is allocated with new and never deleted because the root registration still points at
  // it after this function returns.
  值 *根 = new 值(元);
  禾语_登记垃圾回收根(静态对象指针值(根));
  for (auto _ : 状态) {
    *根 = 基准应用(术::串转通字符, {静态串值(s.c_str(), s.size())});
    benchmark::DoNotOptimize(基准应用(术::通字符转串, {*根}));
    *根 = 元;
  }
  状态.SetBytesProcessed(状态.iterations() * 状态.range(0));
}
BENCHMARK(通字符往返)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// 在 草堆 里找 针（都是静态串），按草堆字节计速。
void 找子串(benchmark::State &状态, const std::string &草堆, const std::string &针) {
  // The needle is the first argument and the haystack the second.
  值 甲 = 静态串值(针.c_str(), 针.size()), 乙 = 静态串值(草堆.c_str(), 草堆.size());
  for (auto _ : 状态) benchmark::DoNotOptimize(禾语_是子字符串(甲, 乙));
  状态.SetBytesProcessed(状态.iterations() * static_cast<int64_t>(草堆.size()));
}

// 朴素查找最坏的情形：全是 a 的草堆里找 a…ab（每处都要比近千字节才失配）。
void 是子字符串最坏(benchmark::State &状态) {
  // With 65,536 bytes a naive search tries 64,536 positions and compares 1,001 bytes at each,
  // about 65 million comparisons.
  找子串(状态, std::string(static_cast<size_t>(状态.range(0)), 'a'), std::string(1000, 'a') + "b");
}
BENCHMARK(是子字符串最坏)->Arg(64 << 10)->Arg(1 << 20);

// 短针的最坏情形：a…ab 只有一百零一字节。
void 是子字符串短针最坏(benchmark::State &状态) {
  找子串(状态, std::string(static_cast<size_t>(状态.range(0)), 'a'), std::string(100, 'a') + "b");
}
BENCHMARK(是子字符串短针最坏)->Arg(64 << 10)->Arg(1 << 20);

// 常见情形：中英混排文本里找一个不在其中的词，要扫完全文。
void 是子字符串混排文本(benchmark::State &状态) {
  // The needle shares its first ten bytes with the text and differs only at the final x.
  找子串(状态, 混排文本(static_cast<size_t>(状态.range(0))), "终端 hysx");
}
BENCHMARK(是子字符串混排文本)->Arg(1 << 20);

[[maybe_unused]] const bool 已登记 = [] {
#ifdef 禾语_基准有ICU
  登记比值({"ICU转写", "按词拼音", "ICU 转写对按词读的拼音（目标 ≥ 100×）"});
#endif
  登记比值({"按词拼音", "逐字拼音", "按词读对逐字查码位表"});
  // Names must match the registered ones including the argument suffix. 1,048,576 / 65,536 = 16,
  // so linear work gives a ratio near 16.
  登记比值({"通字符往返/1048576", "通字符往返/65536", "一兆对六十四千字节（线性时约 16×）"});
  登记比值({"是子字符串最坏/1048576", "是子字符串最坏/65536", "一兆对六十四千字节（线性时约 16×）"});
  登记比值({"是子字符串短针最坏/1048576", "是子字符串短针最坏/65536", "一兆对六十四千字节（线性时约 16×）"});
  return true;
}();
}  // namespace
