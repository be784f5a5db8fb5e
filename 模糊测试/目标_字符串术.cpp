// 字符串库在任意字节上（非法 UTF-8 也算）：按通字符计的长度、切取、搜索、前后缀、替换、
// 模糊子序列、表示与合并，和在通字符向量上写的参照比对；越界时比异常消息。
#include "标准库/数据结构/可选值.hpp"
#include "标准库/数据结构/字符串术.hpp"
#include "模糊测试/模糊辅助.hpp"

namespace 串术 = 标准库::数据结构::字符串术;
namespace 可选 = 标准库::数据结构::可选值;

namespace {
using 字符们 = std::vector<std::string>;

// Joins the half-open range from 起 up to but excluding 止; 止 must not exceed c.size().
std::string 接(const 字符们 &c, size_t 起, size_t 止) {
  std::string s;
  for (size_t i = 起; i < 止; ++i) s += c[i];
  return s;
}

// c 从 i 起以 p 开头（逐个通字符比）。
bool 此处开头(const 字符们 &c, size_t i, const 字符们 &p) {
  // Callers keep i within c.size(), otherwise this unsigned subtraction would wrap. An empty p
  // matches at every position.
  if (c.size() - i < p.size()) return false;
  for (size_t j = 0; j < p.size(); ++j)
    if (c[i + j] != p[j]) return false;
  return true;
}

// Positions count characters, not bytes. The scan runs forward in both directions: from the left
// it stops at the first hit, from the right it keeps overwriting until the last. Searching "ab" in
// "abab" gives 0 and 2. An empty s gives no result even for an empty 单字, because the loop does not
// run.
std::optional<int64_t> 搜索参照(bool 从左, const std::string &单字, const std::string &s) {
  字符们 c = 切分通字符(s), p = 切分通字符(单字);
  std::optional<int64_t> 得;
  for (size_t i = 0; i < c.size(); ++i) {
    if (!此处开头(c, i, p)) continue;
    得 = static_cast<int64_t>(i);
    if (从左) break;
  }
  return 得;
}

// An empty optional stands for the expected exception, and only a bad 起 causes it. A 止 before 起 or
// past the end means the rest of the text: for "abcd" with 起 1, 止 3 gives "bc" and 止 0 gives
// "bcd".
std::optional<std::string> 子串参照(int64_t 起, int64_t 止, const std::string &s) {
  字符们 c = 切分通字符(s);
  if (起 < 0 || static_cast<uint64_t>(起) > c.size()) return std::nullopt;
  size_t 余 = c.size() - static_cast<size_t>(起);
  size_t 数 = 止 - 起 < 0 || static_cast<uint64_t>(止 - 起) > 余 ? 余 : static_cast<size_t>(止 - 起);
  return 接(c, static_cast<size_t>(起), static_cast<size_t>(起) + 数);
}

// Comparison is by whole character, so a newline with a stray continuation byte behind it is
// copied as it is. "「" is escaped only when "：" follows, and then both are consumed at once; a
// lone "「" stays unchanged.
std::string 表示参照(const std::string &s) {
  字符们 c = 切分通字符(s);
  std::string 出 = "『";
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i] == "\n") 出 += "「：换行：」";
    else if (c[i] == "\t") 出 += "「：制表：」";
    else if (c[i] == "』") 出 += "「：』：」";
    else if (c[i] == "「" && i + 1 < c.size() && c[i + 1] == "：") 出 += "「：「：：」", ++i;
    else 出 += c[i];
  }
  return 出 + "』";
}

// Taking the earliest match for each character is enough to decide the question. An empty query is
// a subsequence of anything.
bool 子序列参照(const std::string &查询, const std::string &目标) {
  字符们 q = 切分通字符(查询), t = 切分通字符(目标);
  size_t j = 0;
  for (size_t i = 0; i < t.size() && j < q.size(); ++i)
    if (t[i] == q[j]) ++j;
  return j == q.size();
}

// 找 must not be empty: it would match everywhere while i stood still, and the loop would not end.
// Matches are taken from the left without overlap and the inserted text is not searched again, so
// replacing "aa" by "b" in "aaa" gives "ba".
std::string 替换参照(const std::string &原, const std::string &找, const std::string &换) {
  字符们 c = 切分通字符(原), f = 切分通字符(找);
  std::string 出;
  for (size_t i = 0; i < c.size();) {
    if (此处开头(c, i, f)) 出 += 换, i += f.size();
    else 出 += c[i++];
  }
  return 出;
}

// The separator goes before each piece but the first, so an empty list gives an empty string.
std::string 间合参照(const std::string &分, const std::vector<std::string> &们) {
  std::string s;
  for (size_t i = 0; i < 们.size(); ++i) s += (i ? 分 : "") + 们[i];
  return s;
}

// Presence is compared first, so the content is read only when both sides have one.
void 比可选(值 v, std::optional<int64_t> 应得, const char *什么) {
  必须(可选::是可有(v) == 应得.has_value(), 什么, "有无不同");
  if (应得) 必须(取整数(可选::可有内容(v)) == *应得, 什么, "序数不同");
}

// 应得 without a value means the call must throw, and the message is then compared as well.
void 比串或异常(const 应用结果 &r, const std::optional<std::string> &应得, const char *什么) {
  必须(r.异常.has_value() == !应得.has_value(), 什么, "异常与否不同");
  if (应得) 必须相等(取文本(r.返回值), *应得, 什么);
  else 必须相等(*r.异常, "索引异常", 什么);
}

// 串们放进保留格 从 起，再连成列（不回收）。
值 串列(const std::vector<std::string> &们, int 起) {
  // All strings are stored before any value is copied out of a slot. A collection during a later
  // 存串 updates the slots but not copies held in a C++ vector.
  for (size_t i = 0; i < 们.size(); ++i) 存串(起 + static_cast<int>(i), 们[i]);
  std::vector<值> 元素;
  for (size_t i = 0; i < 们.size(); ++i) 元素.push_back(保留格(起 + static_cast<int>(i)));
  return 列(元素);
}
}  // namespace

void 模糊一次(FuzzedDataProvider &料) {
  std::string a = 取串料(料), b = 取串料(料, 6), c = 取串料(料, 6);
  存串(0, a), 存串(1, b), 存串(2, c);
  字符们 ca = 切分通字符(a), cb = 切分通字符(b);
  // Each input exercises one group of functions, with the three texts already in slots 0 to 2.
  switch (料.ConsumeIntegralInRange(0, 11)) {
    case 0:
      必须(取整数(应用(串术::串长度, {保留格(0)})) == static_cast<int64_t>(ca.size()), "串长度");
      必须相等(取文本(应用(串术::通字符转串, {应用(串术::串转通字符, {保留格(0)})})), a, "切开再接回");
      必须(取整数(应用(串术::字节长度, {保留格(0)})) == static_cast<int64_t>(a.size()), "字节长度");
      必须相等(取文本(应用(串术::字符串拼接, {保留格(0), 保留格(1)})), a + b, "拼接");
      必须(取爻(应用(串术::字符串相等吗, {保留格(0), 保留格(1)})) == (a == b), "相等");
      必须(取爻(应用(串术::是子字符串吗, {保留格(1), 保留格(0)})) == (a.find(b) != std::string::npos), "是子字符串");
      break;
    case 1: {
      // Both bounds reach two below zero and two past the end, so the exception and the clamping
      // are hit often even for short texts.
      int64_t 起 = 料.ConsumeIntegralInRange<int64_t>(-2, static_cast<int64_t>(ca.size()) + 2);
      int64_t 止 = 料.ConsumeIntegralInRange<int64_t>(-2, static_cast<int64_t>(ca.size()) + 2);
      比串或异常(试应用(串术::获取子字符串, {整数值(起), 整数值(止), 保留格(0)}), 子串参照(起, 止, a), "获取子字符串");
      break;
    }
    case 2:
      比可选(应用(串术::串从左搜索单个, {保留格(1), 保留格(0)}), 搜索参照(true, b, a), "从左搜索");
      比可选(应用(串术::串从右搜索单个, {保留格(1), 保留格(0)}), 搜索参照(false, b, a), "从右搜索");
      break;
    case 3: {
      bool 开头 = ca.size() >= cb.size() && std::equal(cb.begin(), cb.end(), ca.begin());
      // The size test comes first and short-circuits, so the iterator is not moved before the
      // beginning when b is longer than a.
      bool 结尾 = ca.size() >= cb.size() && std::equal(cb.begin(), cb.end(), ca.end() - static_cast<long>(cb.size()));
      必须(取爻(应用(串术::串开头是它吗, {保留格(1), 保留格(0)})) == 开头, "开头是它吗");
      必须(取爻(应用(串术::串结尾是它吗, {保留格(1), 保留格(0)})) == 结尾, "结尾是它吗");
      // Removal depends on the character counts alone, not on whether the text really starts or
      // ends with b. With a "abc" and b "xy" the expected results are "c" and "a"; when b is
      // longer, an exception is expected.
      bool 够 = cb.size() <= ca.size();
      比串或异常(试应用(串术::去除串开头, {保留格(1), 保留格(0)}),
                 够 ? std::optional(接(ca, cb.size(), ca.size())) : std::nullopt, "去除串开头");
      比串或异常(试应用(串术::去除串结尾, {保留格(1), 保留格(0)}),
                 够 ? std::optional(接(ca, 0, ca.size() - cb.size())) : std::nullopt, "去除串结尾");
      break;
    }
    case 4:
      必须相等(取文本(应用(串术::表示串, {保留格(0)})), 表示参照(a), "表示串");
      break;
    case 5:
      必须(取爻(应用(串术::串是模糊子序列吗, {保留格(1), 保留格(0)})) == 子序列参照(b, a), "模糊子序列");
      break;
    case 6: {
      bool 有 = false;
      // Pieces from the splitter hold at least one byte, so ch[0] exists. Testing the first byte
      // also catches a stray continuation byte at the start of the text.
      for (auto &ch : ca) 有 = 有 || static_cast<unsigned char>(ch[0]) > 127;
      必须(取爻(应用(串术::串含非阿斯基字符吗, {保留格(0)})) == 有, "含非阿斯基字符");
      break;
    }
    case 7:
      // 查找值为空时怎样由实现定，这里不比。
      if (!b.empty()) 必须相等(取文本(应用(串术::串查找替换, {保留格(0), 保留格(1), 保留格(2)})), 替换参照(a, b, c), "查找替换");
      break;
    case 8: {
      std::vector<std::string> 们(料.ConsumeIntegralInRange<size_t>(0, 5));
      for (auto &s : 们) s = 取串料(料, 8);
      // The pieces occupy slots 10 to 14 at most. The list itself is kept in slot 3 because three
      // calls use it, and each reads the slot afresh.
      保留格(3) = 串列(们, 10);
      必须相等(取文本(应用(串术::间合, {保留格(1), 保留格(3)})), 间合参照(b, 们), "间合");
      必须相等(取文本(应用(串术::串列表示, {保留格(3)})), "【" + 间合参照("，", 们) + "】", "串列表示");
      std::vector<std::string> 表示们;
      for (auto &s : 们) 表示们.push_back(表示参照(s));
      必须相等(取文本(应用(串术::多态列表示, {串术::表示串, 保留格(3)})), "【" + 间合参照("，", 表示们) + "】", "多态列表示");
      break;
    }
    case 9: {
      std::vector<std::string> 甲(料.ConsumeIntegralInRange<size_t>(0, 3)), 乙(料.ConsumeIntegralInRange<size_t>(0, 3));
      for (auto &s : 甲) s = 料.ConsumeRandomLengthString(3);
      for (auto &s : 乙) s = 料.ConsumeRandomLengthString(3);
      保留格(3) = 串列(甲, 10);
      // The first list is already in slot 3 and its strings in slots 10 to 12, so storing the
      // second group from 20 overwrites nothing.
      保留格(4) = 串列(乙, 20);
      必须(取爻(应用(串术::串组相等, {保留格(3), 保留格(4)})) == (甲 == 乙), "串组相等");
      break;
    }
    case 10: {
      // Covers three outcomes: a byte inside the text, 0 exactly at the end, and an exception for
      // the two positions beyond it.
      int64_t i = 料.ConsumeIntegralInRange<int64_t>(0, static_cast<int64_t>(a.size()) + 2);
      应用结果 r = 试应用(串术::字符转整数, {保留格(0), 整数值(i)});
      if (static_cast<uint64_t>(i) > a.size()) {
        必须(r.异常 == std::optional<std::string>("序数超出范围"), "字符转整数越界");
      } else {
        int64_t 应得 = static_cast<uint64_t>(i) < a.size() ? static_cast<unsigned char>(a[static_cast<size_t>(i)]) : 0;
        必须(!r.异常 && 取整数(r.返回值) == 应得, "字符转整数");
      }
      break;
    }
    default: {
      // The optional goes into a slot so that it survives whatever the call allocates.
      保留格(3) = 可选::可有值(保留格(0));
      必须相等(取文本(应用(串术::可选值表示, {串术::表示串, 保留格(3)})), "可有（" + 表示参照(a) + "）", "可选值表示");
      必须相等(取文本(应用(串术::可选值表示, {串术::表示串, 可选::可无值})), "可无", "可选值表示可无");
      break;
    }
  }
}
