// 字符流：读 JSON 字符串（找闭引号、解转义、前进的字节数）、取下个字符、匹配与剩余，
// 与照规则写的参照比对。JSON 字符串不合法时原生函数结束进程，这里只把合法的交给它。
#include "标准库/数据结构/字符流术.hpp"
#include "模糊测试/模糊辅助.hpp"

namespace 流术 = 标准库::数据结构::字符流术;

namespace {
// 从 起 处的引号读一个 JSON 字符串：合法时给出内容与闭引号的位置。
std::optional<std::pair<std::string, size_t>> JSON参照(const std::string &s, size_t 起) {
  // No value means the input must not be given to the native function: there is no quote at 起, the
  // string is not closed, or an escape is not accepted.
  if (起 >= s.size() || s[起] != '"') return std::nullopt;
  std::string 内容;
  for (size_t k = 起 + 1; k < s.size(); ++k) {
    // The position is that of the closing quote itself. For x"ab"y read from 1 it is 4, and the
    // caller expects the stream to stand at 5.
    if (s[k] == '"') return std::pair{内容, k};
    if (s[k] != '\\') {
      内容 += s[k];
      continue;
    }
    // Stepping onto the escaped character here keeps an escaped quote from ending the string. A
    // backslash as the last byte leaves it unclosed.
    if (++k >= s.size()) return std::nullopt;
    switch (s[k]) {
      case '"': case '\\': case '/': 内容 += s[k]; break;
      case 'b': 内容 += '\b'; break;
      case 'f': 内容 += '\f'; break;
      case 'n': 内容 += '\n'; break;
      case 'r': 内容 += '\r'; break;
      case 't': 内容 += '\t'; break;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// The stream is a triple of text, byte length and byte position. It is built from slot 0 on each
// use, so s must already be stored there, and no stream value is held across a call.
值 流(int64_t 位置) { return 元组(保留格(0), 整数值(static_cast<int64_t>(串长度(保留格(0)))), 整数值(位置)); }
}  // namespace

void 模糊一次(FuzzedDataProvider &料) {
  std::string 前 = 取串料(料, 8), 后 = 料.ConsumeRandomLengthString(16), t = 料.ConsumeRandomLengthString(8);
  std::string 内 = 取串料(料);
  // 多半在开头放一个引号，好让合法的 JSON 字符串常常出现。
  std::string s = 前 + (料.ConsumeBool() ? "\"" : "") + 内 + 后;
  // The end position is included, so an empty remainder and the finished state are tested as well.
  size_t 起 = 料.ConsumeIntegralInRange<size_t>(0, s.size());
  if (料.ConsumeBool() && s.find('"') != std::string::npos) 起 = s.find('"');
  存串(0, s);
  存串(1, t);

  if (auto 应得 = JSON参照(s, 起)) {
    值 r = 应用(流术::字符流获取癸象字符串, {流(static_cast<int64_t>(起))});
    必须相等(取文本(元组元素(r, 0)), 应得->first, "JSON 内容");
    // Field 1 of the result is the advanced stream, whose field 2 is the position. Both parts of r
    // are read before the next 应用, after which r may be stale.
    必须(取整数(元组元素(元组元素(r, 1), 2)) == static_cast<int64_t>(应得->second + 1), "JSON 之后的位置");
  }
  if (起 < s.size()) {
    size_t 止 = 起 + 1;
    while (止 < s.size() && 是续字节参照(static_cast<unsigned char>(s[止]))) ++止;
    值 r = 应用(流术::字符流获取下个字符, {流(static_cast<int64_t>(起))});
    必须相等(取文本(元组元素(r, 0)), s.substr(起, 止 - 起), "下个字符");
    必须(取整数(元组元素(元组元素(r, 1), 2)) == static_cast<int64_t>(止), "下个字符之后的位置");
  }
  必须相等(取文本(应用(流术::字符流获取剩余字符串, {流(static_cast<int64_t>(起))})), s.substr(起), "剩余字符串");
  // 起 does not exceed s.size(), so the subtraction cannot wrap; an empty t matches even at the
  // end.
  bool 中 = s.size() - 起 >= t.size() && s.compare(起, t.size(), t) == 0;
  必须(取爻(应用(流术::字符流匹配字符串, {流(static_cast<int64_t>(起)), 保留格(1)})) == 中, "匹配字符串");
  必须(取爻(应用(流术::字符流已经结束, {流(static_cast<int64_t>(起))})) == (起 == s.size()), "已经结束");
}
