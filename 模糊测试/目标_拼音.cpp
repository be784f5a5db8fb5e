// 拼音在任意字节上：全拼与首字母只含 [a-z0-9]；首字母是全拼里各音节的首字母，
// 所以是全拼的子序列、首个相同、有无相同；输入里的 ASCII 字母数字小写后按序出现在全拼里；
// 纯 ASCII 的输入两者都能照规则算出；一遍得出的两式与分别转的逐字节相同。音节怎么切由转换器定，这里不比。
#include "标准库/数据结构/字符串术.hpp"
#include "模糊测试/模糊辅助.hpp"

namespace 串术 = 标准库::数据结构::字符串术;

namespace {
bool 字母数字(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char 小写(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Greedy matching suffices here, and an empty 短 is accepted.
bool 是子序列(const std::string &短, const std::string &长) {
  size_t j = 0;
  for (size_t i = 0; i < 长.size() && j < 短.size(); ++i)
    if (长[i] == 短[j]) ++j;
  return j == 短.size();
}
}  // namespace

void 模糊一次(FuzzedDataProvider &料) {
  std::string s = 取串料(料);
  存串(0, s);
  std::string 全 = 取文本(应用(串术::字符串转无调拼音, {保留格(0)}));
  std::string 首 = 取文本(应用(串术::字符串转拼音首字母, {保留格(0)}));
  // The two earlier results were copied into std::string at once, so this call cannot disturb
  // them. The pair itself is read before anything else is allocated.
  值 两式 = 应用(串术::字符串转拼音两式, {保留格(0)});
  必须相等(取文本(元组元素(两式, 0)), 全, "两式的全拼");
  必须相等(取文本(元组元素(两式, 1)), 首, "两式的首字母");
  for (unsigned char c : 全 + 首) 必须((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'), "只含小写字母与数字", 可见(s));
  // Checked before the pure ASCII case because it must hold for every input, invalid UTF-8
  // included.
  必须(是子序列(首, 全), "首字母是全拼的子序列", 可见(s) + " 全 " + 全 + " 首 " + 首);
  必须(全.empty() == 首.empty(), "全拼与首字母有无相同", 可见(s));
  // The check before this one guarantees that 首 is not empty when 全 is not, so indexing it is
  // valid.
  必须(全.empty() || 全[0] == 首[0], "首个字母相同", 可见(s));
  std::string ASCII字母数字;
  bool 纯ASCII = true;
  for (unsigned char c : s) {
    纯ASCII = 纯ASCII && c < 0x80;
    // Bytes of 0x80 and above are not letters or digits here, so they are skipped and only ASCII
    // is collected.
    if (字母数字(c)) ASCII字母数字 += 小写(static_cast<char>(c));
  }
  必须(是子序列(ASCII字母数字, 全), "ASCII 字母数字照样留在全拼里", 可见(s) + " 全 " + 全);
  if (纯ASCII) {
    必须相等(全, ASCII字母数字, "纯 ASCII 的全拼");
    std::string 应得;
    // A letter or digit counts as an initial when it opens a run, that is, at the start or after
    // some other byte. "Ab 12,c" gives "ab12c" in full and "a1c" as initials.
    for (size_t i = 0; i < s.size(); ++i)
      if (字母数字(static_cast<unsigned char>(s[i])) && (i == 0 || !字母数字(static_cast<unsigned char>(s[i - 1]))))
        应得 += 小写(s[i]);
    必须相等(首, 应得, "纯 ASCII 的首字母");
  }
}
