/*
 * Connects libFuzzer to the 禾语 runtime and gives fuzz targets their shared helpers. The runtime is
 * started once; after that each input resets the host state and is handed to 模糊一次. Helpers unpack
 * runtime values into C++ ones, and plain reference versions of character splitting, word
 * splitting and decimal reading provide expected answers. A mismatch ends in 不符, whose abort makes
 * the fuzzer report the input.
 */
#include "模糊测试/模糊辅助.hpp"

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace {
bool 已启动 = false;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // 压力构建每个回收点都回收，再配一兆的初始堆，大块请求也常要回收乃至扩堆；环境里已设的优先。
  if (压力回收) setenv("HY_GC_INITIAL_HEAP_SIZE_MB", "1", 0);
  // Writing to a pipe whose reader is gone then fails with EPIPE instead of killing the fuzzer.
  signal(SIGPIPE, SIG_IGN);
  static char 名[] = "hyfuzz";
  static char *参数值[] = {名, nullptr};
  启动禾语库(1, 参数值);
  已启动 = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *数据, size_t 大小) {
  必须(已启动, "库未初始化");
  重置宿主状态();
  FuzzedDataProvider 料(数据, 大小);
  模糊一次(料);
  return 0;
}

std::string 可见(const std::string &字节) {
  std::string 出;
  for (unsigned char c : 字节) {
    // The backslash is escaped too, as \x5C, so a literal "\x41" in the data cannot be confused
    // with an escaped byte.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      出 += static_cast<char>(c);
    } else {
      char 码[8];
      std::snprintf(码, sizeof 码, "\\x%02X", c);
      出 += 码;
    }
  }
  return 出;
}

void 不符(const char *说明, const std::string &细节) {
  std::fprintf(stderr, "模糊测试不符：%s\n%s\n", 说明, 细节.c_str());
  std::abort();
}

void 必须相等(const std::string &实得, const std::string &应得, const char *说明) {
  if (实得 != 应得) 不符(说明, "实得 「" + 可见(实得) + "」\n应得 「" + 可见(应得) + "」");
}

应用结果 试应用(const 值 &函数, std::initializer_list<值> 实参) { return 逐个应用(函数, 实参, true); }

值 应用(const 值 &函数, std::initializer_list<值> 实参) {
  应用结果 r = 试应用(函数, 实参);
  必须(!r.异常, "意外的禾语异常", r.异常.value_or(""));
  return r.返回值;
}

std::string 取文本(值 v) {
  必须(是串(v), "结果不是字符串");
  return std::string(串字节(v), 串长度(v));
}

std::vector<值> 取列(值 v) {
  // The collected values are not roots, so use them before anything that may allocate. Constructor
  // 2 is a cell of head and tail; constructor 1 ends the list.
  std::vector<值> 元素;
  while (种类(v) == 种类_构造器 && 构造编号(v) == 2) {
    元素.push_back(字段(v, 0));
    v = 字段(v, 1);
  }
  必须(种类(v) == 种类_构造器 && 构造编号(v) == 1, "不是以罄结尾的列");
  return 元素;
}

std::vector<std::string> 取串列(值 v) {
  std::vector<std::string> 出;
  for (值 e : 取列(v)) 出.push_back(取文本(e));
  return 出;
}

值 存串(int i, const std::string &文本) { return 保留格(i) = 串(文本); }

bool 是续字节参照(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

std::vector<std::string> 切分通字符(const std::string &s) {
  std::vector<std::string> 出;
  for (size_t i = 0; i < s.size(); ++i) {
    // A continuation byte at the very start still opens a piece, so the bytes 80 80 61 split into
    // "80 80" and "61" and no byte is lost.
    if (i == 0 || !是续字节参照(static_cast<unsigned char>(s[i]))) 出.emplace_back();
    出.back() += s[i];
  }
  return 出;
}

bool 是分隔参照(const std::string &c) { return c == " " || c == "\t" || c == "\xE3\x80\x80"; }

分词参照结果 参照分词(const std::string &行) {
  // 状态：0 引号外，1 单引号里，2 双引号里，3 引号外反斜杠后，4 双引号里反斜杠后。
  int 状态 = 0;
  bool 有词 = false;
  std::string 词;
  std::vector<std::string> 词们;
  for (const std::string &c : 切分通字符(行)) {
    if (状态 == 3) {
      词 += c, 状态 = 0;
    } else if (状态 == 4) {
      // Inside double quotes a backslash escapes only a quote or another backslash; before
      // anything else it is kept, so "a\n" keeps all three characters.
      if (c != "\"" && c != "\\") 词 += "\\";
      词 += c, 状态 = 2;
    } else if (状态 == 1) {
      if (c == "'") 状态 = 0;
      else 词 += c;
    } else if (状态 == 2) {
      if (c == "\"") 状态 = 0;
      else if (c == "\\") 状态 = 4;
      else 词 += c;
    } else if (是分隔参照(c)) {
      if (有词) 词们.push_back(词);
      词.clear();
      有词 = false;
      continue;
    } else if (c == "'") {
      状态 = 1;
    } else if (c == "\"") {
      状态 = 2;
    } else if (c == "\\") {
      状态 = 3;
    } else {
      词 += c;
    }
    // Reached by every non-separator, quotes included, so '' counts as an empty word.
    有词 = true;
  }
  if (状态 == 1) return {false, {}, "单引号未闭合"};
  if (状态 == 2) return {false, {}, "双引号未闭合"};
  if (状态 == 3 || 状态 == 4) return {false, {}, "命令行以反斜杠结尾"};
  if (有词) 词们.push_back(词);
  return {true, 词们, ""};
}

int64_t 参照读十进制(const std::string &文本) {
  size_t i = 0, n = 文本.find('\0') == std::string::npos ? 文本.size() : 文本.find('\0');
  while (i < n && (文本[i] == ' ' || (文本[i] >= '\t' && 文本[i] <= '\r'))) ++i;
  bool 负 = false;
  if (i < n && (文本[i] == '+' || 文本[i] == '-')) 负 = 文本[i++] == '-';
  // 以负数累计，最小值也放得下。
  int64_t 累 = 0;
  bool 溢出 = false;
  for (; i < n && 文本[i] >= '0' && 文本[i] <= '9'; ++i) {
    int 位 = 文本[i] - '0';
    // Division truncates toward zero, so this is exact: with 累 at -922337203685477580 a digit 8
    // still fits and gives INT64_MIN, while 9 overflows.
    if (累 < (INT64_MIN + 位) / 10) 溢出 = true;
    else 累 = 累 * 10 - 位;
  }
  if (溢出) return 负 ? INT64_MIN : INT64_MAX;
  if (负) return 累;
  // INT64_MIN has no positive counterpart, so a positive text of that size is clamped to
  // INT64_MAX.
  return 累 == INT64_MIN ? INT64_MAX : -累;
}

std::string 取串料(FuzzedDataProvider &料, size_t 最长, size_t 放大上限) {
  std::string s = 料.ConsumeRandomLengthString(最长);
  // Only the byte 0xFF asks for repetition. Exhausted input yields 0, so short inputs stay as they
  // are.
  if (料.ConsumeIntegral<uint8_t>() != 0xFF || s.empty()) return s;
  size_t 遍数 = 料.ConsumeIntegralInRange<size_t>(2, 1 << 14);
  // 压力构建每个回收点都复制全部活数据，逐字符的函数在长文本上是平方的：上限缩到八分之一。
  size_t 上限 = 压力回收 ? 放大上限 / 8 : 放大上限;
  std::string 大;
  while (遍数-- > 0 && 大.size() < 上限) 大 += s;
  // The size is checked before each append, so the result can pass the limit by less than one copy
  // of s.
  return 大;
}
