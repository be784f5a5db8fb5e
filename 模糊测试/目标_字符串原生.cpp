// 字符串原生函数在任意字节上（非法 UTF-8 也算）：与按字节规则写的参照比对。
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "模糊测试/模糊辅助.hpp"
#include "运行时支持库/原生/字符串.hpp"

namespace {
// Digits are taken from the low end and put in front. For -120 the loop yields "0", "20", "120",
// and the sign is added last. Zero is handled first because the loop would produce no digit for
// it.
std::string 十进制参照(int64_t n) {
  if (n == 0) return "0";
  std::string 位们;
  // 以负数取位，最小值也不溢出。
  int64_t m = n > 0 ? -n : n;
  while (m != 0) {
    // With a negative m the remainder lies in -9 to 0, so subtracting it from '0' gives the digit.
    位们.insert(位们.begin(), static_cast<char>('0' - m % 10));
    m /= 10;
  }
  return n < 0 ? "-" + 位们 : 位们;
}

// An offset outside 0 to s.size() is simply no match. The offset s.size() itself is allowed and
// matches only an empty t.
bool 匹配参照(const std::string &s, int64_t i, const std::string &t) {
  if (i < 0 || static_cast<uint64_t>(i) > s.size()) return false;
  return s.size() - static_cast<size_t>(i) >= t.size() && s.compare(static_cast<size_t>(i), t.size(), t) == 0;
}

// 从 i 起的字符：i 处的字节，加上紧随的续字节。
std::string 当前字符参照(const std::string &s, size_t i) {
  // Counting starts after byte i, so that byte is taken even when it is itself a continuation
  // byte, and the result is never empty for a valid i.
  size_t 止 = i + 1;
  while (止 < s.size() && 是续字节参照(static_cast<unsigned char>(s[止]))) ++止;
  return s.substr(i, 止 - i);
}
}  // namespace

void 模糊一次(FuzzedDataProvider &料) {
  std::string a = 取串料(料), b = 取串料(料, 8);
  // Half of the offsets fall inside the text, end included; the rest may be any 64-bit value, so
  // negative and huge ones reach 字符串匹配 too.
  int64_t i = 料.ConsumeBool() ? 料.ConsumeIntegralInRange<int64_t>(0, static_cast<int64_t>(a.size()))
                               : 料.ConsumeIntegral<int64_t>();
  int64_t n = 料.ConsumeIntegral<int64_t>();
  double x = 料.ConsumeFloatingPoint<double>();
  存串(0, a), 存串(1, b);

  必须(取整数(禾语_字符串字节长度(保留格(0))) == static_cast<int64_t>(a.size()), "字节长度");
  必须(取爻(禾语_字符串相等(保留格(0), 保留格(1))) == (a == b), "相等");
  必须(取爻(禾语_是子字符串(保留格(1), 保留格(0))) == (a.find(b) != std::string::npos), "是子字符串");
  必须(取爻(禾语_字符串匹配(保留格(0), 整数值(i), 保留格(1))) == 匹配参照(a, i, b), "字符串匹配");

  // 切成通字符再接回，得原来的字节。
  保留格(2) = 禾语_获取通字符(保留格(0));
  std::vector<std::string> 应得 = 切分通字符(a);
  必须(取整数(元组元素(保留格(2), 1)) == static_cast<int64_t>(应得.size()), "通字符个数", 可见(a));
  for (size_t k = 0; k < 应得.size(); ++k) 必须相等(取文本(元组元素(元组元素(保留格(2), 0), k)), 应得[k], "通字符");
  必须相等(取文本(禾语_通字符拼接(保留格(2))), a, "通字符拼接");

  必须相等(取文本(禾语_字符串拼接(保留格(0), 保留格(1))), a + b, "拼接");

  // Only 字符串匹配 above is given offsets out of range. The calls in this block get 0 to a.size(), and
  // the end position is expected to read as byte 0.
  if (i >= 0 && static_cast<uint64_t>(i) <= a.size()) {
    size_t p = static_cast<size_t>(i);
    int64_t 字节 = p < a.size() ? static_cast<unsigned char>(a[p]) : 0;
    必须(取整数(禾语_字符转整数(保留格(0), 整数值(i))) == 字节, "字符转整数");
    必须相等(取文本(禾语_子字符串从字节序数开始(保留格(0), 整数值(i))), a.substr(p), "子字符串");
    // Needs a real byte at p, so the end position is left out here.
    if (p < a.size())
      必须相等(取文本(禾语_字符串获取字节序数当前字符(保留格(0), 整数值(i))), 当前字符参照(a, p), "当前字符");
  }
  // Zero is kept out of the range, so a NUL byte is not tried for this conversion.
  int64_t 字节值 = 料.ConsumeIntegralInRange<int64_t>(1, 255);
  必须相等(取文本(禾语_字节转字符串(整数值(字节值))), std::string(1, static_cast<char>(字节值)), "字节转字符串");

  // The result stays in slot 3 because the next check reads the same text back and must get n
  // again.
  必须相等(取文本(保留格(3) = 禾语_整数转字符串(整数值(n))), 十进制参照(n), "整数转字符串");
  必须(取整数(禾语_字符串转整数(保留格(3))) == n, "整数文本读回");
  必须(取整数(禾语_字符串转整数(保留格(0))) == 参照读十进制(a), "字符串转整数", 可见(a));

  char 文本[512];
  // The longest finite double prints 309 integer digits, a point, six decimals and perhaps a sign,
  // 317 characters, so the buffer does not truncate it.
  std::snprintf(文本, sizeof 文本, "%lf", x);
  必须相等(取文本(禾语_小数转字符串(小数值(x))), 文本, "小数转字符串");
  double 读得 = 取小数(禾语_字符串转小数(保留格(0))), 应读 = std::strtod(a.c_str(), nullptr);
  // Comparing bytes tells 0.0 from -0.0, which == would not. Two NaN values are accepted whatever
  // their bits.
  必须(std::memcmp(&读得, &应读, sizeof 读得) == 0 || (std::isnan(读得) && std::isnan(应读)), "字符串转小数", 可见(a));
}
