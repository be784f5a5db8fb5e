// 超文本客户端的纯函数：状态行、标头行、响应、网址的解析，请求与标头的编制，按串分隔。
// 每个都与照协议规则写的参照比对：成功时比结果，失败时比异常消息。
#include <string>
#include <vector>

#include "标准库/网络/超文本传输协议.hpp"
#include "模糊测试/模糊辅助.hpp"

namespace 协议 = 标准库::网络::超文本传输协议;

namespace {
// 标头行与响应可以很长（几百 KiB 的无冒号标头行要照样报错）。
constexpr size_t 长文本 = 1 << 20;

using 标头对 = std::pair<std::string, std::string>;

// Thrown by the reference functions in place of a result. 比对 catches it and expects the library to
// raise the same message.
struct 失败 {
  std::string 消息;
};

bool 有换行(const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; }
bool 以起(const std::string &s, const std::string &前) { return s.compare(0, 前.size(), 前) == 0; }

std::string 去开头空白(const std::string &s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// There is at least one piece: an empty s gives one empty piece, and "a,,b" split by "," gives
// "a", "" and "b". 解析响应 relies on this when it takes the first line.
std::vector<std::string> 分隔(const std::string &分, const std::string &s) {
  if (分.empty()) throw 失败{"分隔符不可为空"};
  std::vector<std::string> 片们;
  size_t 起 = 0;
  for (;;) {
    size_t 处 = s.find(分, 起);
    if (处 == std::string::npos) break;
    片们.push_back(s.substr(起, 处 - 起));
    // Searching goes on behind the separator, so matches do not overlap: "aaa" split by "aa" gives
    // "" and "a".
    起 = 处 + 分.size();
  }
  片们.push_back(s.substr(起));
  return 片们;
}

// The order of the checks decides which message a line with several faults gets. For "HTTP/1.1 200
// OK" the spaces are at 8 and 12, giving 200 and "OK".
std::pair<int64_t, std::string> 状态行(const std::string &行) {
  if (!以起(行, "HTTP/")) throw 失败{"响应状态行缺少协议版本"};
  size_t 一 = 行.find(' ');
  if (一 == std::string::npos) throw 失败{"响应状态行缺少状态码"};
  size_t 二 = 行.find(' ', 一 + 1);
  // The second space is required, but the reason after it may be empty and may contain more
  // spaces.
  if (二 == std::string::npos) throw 失败{"响应状态行缺少原因短语"};
  // The number is read as a prefix, so "200x" counts as 200, and text without digits gives 0 and
  // fails the range check.
  int64_t 码 = 参照读十进制(行.substr(一 + 1, 二 - 一 - 1));
  if (码 < 100 || 码 > 599) throw 失败{"响应状态码超出范围"};
  return {码, 行.substr(二 + 1)};
}

标头对 标头行(const std::string &行) {
  size_t 冒号 = 行.find(':');
  if (冒号 == std::string::npos) throw 失败{"无效响应标头：" + 行};
  // The first colon splits the line, so "a: b:c" gives "a" and "b:c". Only spaces and tabs in
  // front of the value are removed; those at its end stay.
  return {行.substr(0, 冒号), 去开头空白(行.substr(冒号 + 1))};
}

struct 响应 {
  int64_t 码;
  std::string 原因;
  std::vector<标头对> 标头们;
  std::string 正文;
};

响应 解析响应(const std::string &文本) {
  // The first blank line ends the headers; a later one belongs to the body. The cut leaves out the
  // final line break, so splitting yields no empty last line.
  size_t 尽 = 文本.find("\r\n\r\n");
  if (尽 == std::string::npos) throw 失败{"响应中没有标头结束标记"};
  std::vector<std::string> 行们 = 分隔("\r\n", 文本.substr(0, 尽));
  // The status line is judged before any header, so when both are bad its message is the one
  // expected.
  auto [码, 原因] = 状态行(行们[0]);
  响应 r{码, 原因, {}, 文本.substr(尽 + 4)};
  for (size_t i = 1; i < 行们.size(); ++i) r.标头们.push_back(标头行(行们[i]));
  return r;
}

struct 网址 {
  std::string 主机;
  int64_t 端口;
  std::string 目标;
};

网址 解析网址(const std::string &址) {
  if (!以起(址, "http://")) throw 失败{"目前只支持以 http:// 开头的明文网址"};
  std::string 余 = 址.substr(7);
  size_t 斜 = 余.find('/');
  std::string 主机端口 = 斜 == std::string::npos ? 余 : 余.substr(0, 斜);
  std::string 目标 = 斜 == std::string::npos ? "/" : 余.substr(斜);
  if (主机端口.empty()) throw 失败{"网址缺少主机"};
  // The last colon separates the port, so "a:b:81" gives host "a:b". Colons in the target play no
  // part, since it was cut off before.
  size_t 冒 = 主机端口.rfind(':');
  if (冒 == std::string::npos) return {主机端口, 80, 目标};
  int64_t 端口 = 参照读十进制(主机端口.substr(冒 + 1));
  if (端口 < 1 || 端口 > 65535) throw 失败{"网址端口超出范围"};
  return {主机端口.substr(0, 冒), 端口, 目标};
}

std::string 标头文本(const 标头对 &头) {
  // Line breaks are looked for first, so a name with both a break and a colon reports the break.
  // Colons are refused only in the name; a value may contain them.
  if (有换行(头.first) || 有换行(头.second)) throw 失败{"标头中不可含有换行符"};
  if (头.first.find(':') != std::string::npos) throw 失败{"标头名称中不可含有冒号"};
  return 头.first + ": " + 头.second + "\r\n";
}

std::string 标头们文本(const std::vector<标头对> &头们) {
  std::string s;
  for (auto &头 : 头们) s += 标头文本(头);
  return s;
}

std::string 请求(const std::string &方法, const std::string &主机, int64_t 端口, const std::string &目标,
                const std::vector<标头对> &头们, const std::string &正文) {
  // Method and host are checked before the target, and the headers only later in 标头文本, so this
  // order fixes which message wins.
  if (有换行(方法) || 有换行(主机)) throw 失败{"请求方法和主机中不可含有换行符"};
  if (有换行(目标)) throw 失败{"请求目标中不可含有换行符"};
  // The three fixed headers come first and the given ones follow in their order, even if a name
  // repeats. Port 80 is left out of Host, while 8080 on host h gives "h:8080". The length counts
  // the bytes of the body.
  std::vector<标头对> 全部{{"Host", 端口 == 80 ? 主机 : 主机 + ":" + std::to_string(端口)},
                           {"Connection", "close"},
                           {"Content-Length", std::to_string(正文.size())}};
  全部.insert(全部.end(), 头们.begin(), 头们.end());
  return 方法 + " " + 目标 + " HTTP/1.1\r\n" + 标头们文本(全部) + "\r\n" + 正文;
}

// 参照的结果或失败消息，与禾语调用的结果或异常比对。
template <class 函数, class 比值>
void 比对(函数 &&参照, const 应用结果 &实得, 比值 &&比, const std::string &输入) {
  // The reference is passed as a function so that it runs inside this try. The library call has
  // already finished by then, and its result stays valid because the references allocate nothing
  // on the library's heap. A mismatch aborts the process, so it is not mistaken for a 失败.
  try {
    auto 应得 = 参照();
    必须(!实得.异常, "参照成功，实现却抛出", 可见(输入) + "\n异常：" + 实得.异常.value_or(""));
    比(实得.返回值, 应得);
  } catch (const 失败 &f) {
    必须(实得.异常.has_value(), "参照失败，实现却返回", 可见(输入) + "\n应抛：" + f.消息);
    必须相等(*实得.异常, f.消息, "异常消息");
  }
}

void 比标头(值 v, const 标头对 &应得) {
  必须相等(取文本(元组元素(v, 0)), 应得.first, "标头名称");
  必须相等(取文本(元组元素(v, 1)), 应得.second, "标头值");
}

void 比串(值 v, const std::string &应得) { 必须相等(取文本(v), 应得, "文本"); }

// 标头们放进保留格 从 起：先建全部串（可能回收），再一次连成列（不回收）。
值 建标头列(const std::vector<标头对> &头们, int 起) {
  // Header i takes slots 起 + 2i and the one after it; four headers starting at 8 fill slots 8 to
  // 15.
  for (size_t i = 0; i < 头们.size(); ++i) {
    存串(起 + 2 * static_cast<int>(i), 头们[i].first);
    存串(起 + 2 * static_cast<int>(i) + 1, 头们[i].second);
  }
  std::vector<值> 元素;
  for (size_t i = 0; i < 头们.size(); ++i)
    元素.push_back(元组(保留格(起 + 2 * static_cast<int>(i)), 保留格(起 + 2 * static_cast<int>(i) + 1)));
  return 列(元素);
}

std::vector<标头对> 取标头料(FuzzedDataProvider &料) {
  std::vector<标头对> 头们(料.ConsumeIntegralInRange<size_t>(0, 4));
  for (auto &头 : 头们) {
    头.first = 取串料(料, 16);
    头.second = 取串料(料, 32);
  }
  return 头们;
}
}  // namespace

void 模糊一次(FuzzedDataProvider &料) {
  switch (料.ConsumeIntegralInRange(0, 7)) {
    case 0: {
      std::string 行 = 取串料(料);
      // 存串 may allocate, so it stands as the sole argument; the library value is compared in the
      // lambda before anything else is stored.
      比对([&] { return 状态行(行); }, 试应用(协议::解析状态行, {存串(0, 行)}),
           [](值 v, const std::pair<int64_t, std::string> &应得) {
             必须(取整数(元组元素(v, 0)) == 应得.first, "状态码");
             比串(元组元素(v, 1), 应得.second);
           }, 行);
      break;
    }
    case 1: {
      // Repetition may grow the line up to 长文本, so that large blocks and long exception messages
      // are covered.
      std::string 行 = 取串料(料, 64, 长文本);
      比对([&] { return 标头行(行); }, 试应用(协议::解析标头行, {存串(0, 行)}), 比标头, 行);
      break;
    }
    case 2: {
      std::string 文本 = 取串料(料, 256, 长文本);
      比对([&] { return 解析响应(文本); }, 试应用(协议::解析响应, {存串(0, 文本)}),
           [](值 v, const 响应 &应得) {
             必须(取整数(元组元素(v, 0)) == 应得.码, "状态码");
             比串(元组元素(v, 1), 应得.原因);
             std::vector<值> 头们 = 取列(元组元素(v, 2));
             // The counts must agree before the loop, which indexes the expected headers by the
             // position in the actual list.
             必须(头们.size() == 应得.标头们.size(), "标头数");
             for (size_t i = 0; i < 头们.size(); ++i) 比标头(头们[i], 应得.标头们[i]);
             比串(元组元素(v, 3), 应得.正文);
           }, 文本);
      break;
    }
    case 3: {
      // Half of the inputs get the scheme in front, since random text would rarely pass the first
      // check.
      std::string 址 = 料.ConsumeBool() ? "http://" + 取串料(料) : 取串料(料);
      比对([&] { return 解析网址(址); }, 试应用(协议::解析明文网址, {存串(0, 址)}),
           [](值 v, const 网址 &应得) {
             比串(元组元素(v, 0), 应得.主机);
             必须(取整数(元组元素(v, 1)) == 应得.端口, "端口");
             比串(元组元素(v, 2), 应得.目标);
           }, 址);
      break;
    }
    case 4: {
      std::string 方法 = 取串料(料, 8), 主机 = 取串料(料, 16), 目标 = 取串料(料, 16);
      // Port 80 is chosen half of the time to reach the form of Host without a port; otherwise any
      // value is used, negative ones included.
      int64_t 端口 = 料.ConsumeBool() ? 80 : 料.ConsumeIntegral<int64_t>();
      std::vector<标头对> 头们 = 取标头料(料);
      std::string 正文 = 取串料(料);
      // Texts go to slots 0 to 3, the header strings to 8 and up, and the list to 4, so the call
      // below reads its arguments from slots and stores no new string between them.
      存串(0, 方法), 存串(1, 主机), 存串(2, 目标), 存串(3, 正文);
      保留格(4) = 建标头列(头们, 8);
      比对([&] { return 请求(方法, 主机, 端口, 目标, 头们, 正文); },
           试应用(协议::编制请求, {保留格(0), 保留格(1), 整数值(端口), 保留格(2), 保留格(4), 保留格(3)}), 比串,
           方法 + "|" + 主机 + "|" + 目标);
      break;
    }
    case 5: {
      std::vector<标头对> 头们 = 取标头料(料);
      保留格(0) = 建标头列(头们, 8);
      比对([&] { return 标头们文本(头们); }, 试应用(协议::编制标头们, {保留格(0)}), 比串, "");
      if (!头们.empty()) {
        // Slots 8 and 9 are written again and a list with one header is built, whose field 0 is
        // the pair handed to 编制标头.
        保留格(0) = 建标头列({头们[0]}, 8);
        比对([&] { return 标头文本(头们[0]); }, 试应用(协议::编制标头, {字段(保留格(0), 0)}), 比串, 头们[0].first);
      }
      break;
    }
    case 6: {
      std::string 分 = 取串料(料, 4), s = 取串料(料);
      存串(0, 分), 存串(1, s);
      // An empty separator makes the reference throw, so this case compares the exception as well
      // as the pieces.
      比对([&] { return 分隔(分, s); }, 试应用(协议::按字符串分隔, {保留格(0), 保留格(1)}),
           [](值 v, const std::vector<std::string> &应得) {
             std::vector<std::string> 片们 = 取串列(v);
             必须(片们.size() == 应得.size(), "片数");
             for (size_t i = 0; i < 片们.size(); ++i) 必须相等(片们[i], 应得[i], "片");
           }, 分 + "|" + s);
      break;
    }
    default: {
      std::string s = 取串料(料);
      比串(应用(协议::去除开头空白, {存串(0, s)}), 去开头空白(s));
      // Uses the text that 存串 put into slot 0 in the call just before, so these two lines must
      // keep their order.
      必须(取爻(应用(协议::含换行吗, {保留格(0)})) == 有换行(s), "含换行吗");
      break;
    }
  }
}
