// 行编辑器的词与候选：删除末字符、只含命令名、引用程序名、分解与解读当前词、空词可打开候选吗、
// 制作命令与路径补全候选、显示名查重与追加，和照引号规则写的参照比对（分词用公用参照）。
#include "禾语终端/交互编辑.hpp"
#include "模糊测试/模糊辅助.hpp"

namespace 编辑 = 禾语终端::交互编辑;

namespace {
using 字符们 = std::vector<std::string>;
using 对 = std::pair<std::string, std::string>;

// The bound is written as i + 1 so that an empty text does not wrap around; it stays empty.
std::string 删末参照(const std::string &s) {
  字符们 c = 切分通字符(s);
  std::string 出;
  for (size_t i = 0; i + 1 < c.size(); ++i) 出 += c[i];
  return 出;
}

bool 只含命令名参照(const std::string &s) {
  for (auto &c : 切分通字符(s))
    if (是分隔参照(c)) return false;
  return true;
}

// 按字符看（孤立的续字节跟着前一个字符）：分隔字符、双引号、反斜杠、单引号（分词时它开始引号）要引；
// 引时整字符是反斜杠的加倍、是双引号的前加反斜杠，两头加双引号。
std::string 引用参照(const std::string &名) {
  // The name is scanned once to decide and again to build, so a name that needs no quoting comes
  // back unchanged. Otherwise a b\c becomes "a b\\c" with the quotes included.
  bool 要 = false;
  for (auto &c : 切分通字符(名)) 要 = 要 || 是分隔参照(c) || c == "\"" || c == "\\" || c == "'";
  if (!要) return 名;
  std::string 出 = "\"";
  for (auto &c : 切分通字符(名)) 出 += c == "\\" ? "\\\\" : c == "\"" ? "\\\"" : c;
  return 出 + "\"";
}

// State 0 is plain text, 1 inside single quotes, 2 inside double quotes, 3 after a backslash
// outside quotes, 4 after one inside double quotes. Only a separator met in state 0 ends a word,
// so run 'a b splits into "run " and "'a b".
对 分解参照(const std::string &文本) {
  int 状态 = 0;
  std::string 已完成, 词;
  for (const std::string &c : 切分通字符(文本)) {
    // The character after a backslash is taken without being looked at, so an escaped separator
    // stays in the word and an escaped quote does not close it.
    if (状态 == 3) 状态 = 0;
    else if (状态 == 4) 状态 = 2;
    else if (状态 == 1) 状态 = c == "'" ? 0 : 1;
    else if (状态 == 2) 状态 = c == "\"" ? 0 : c == "\\" ? 4 : 2;
    else if (是分隔参照(c)) {
      // The separator goes with the finished part, and quotes and backslashes are kept raw, so the
      // two results joined give back the whole input.
      已完成 += 词 + c;
      词.clear();
      continue;
    } else 状态 = c == "'" ? 1 : c == "\"" ? 2 : c == "\\" ? 3 : 0;
    词 += c;
  }
  return {已完成, 词};
}

// An empty word is usable and reads as empty. Any other word must tokenise into exactly one
// argument, so an unclosed quote or a word made up of separators alone is reported as unusable.
std::pair<bool, std::string> 解读参照(const std::string &词) {
  if (词.empty()) return {true, ""};
  分词参照结果 r = 参照分词(词);
  if (!r.成功 || r.参数们.size() != 1) return {false, ""};
  return {true, r.参数们[0]};
}

bool 以斜杠结尾(const std::string &p) {
  字符们 c = 切分通字符(p);
  return !c.empty() && c.back() == "/";
}

// 元组们放进保留格 从 起（每个 宽 格），再连成列（不回收）。
值 元组列(const std::vector<std::vector<std::string>> &们, int 起) {
  // The first row sets the width for all, so the rows must be equally long, with 2 or 4 fields. An
  // empty list needs no width.
  int 宽 = 们.empty() ? 0 : static_cast<int>(们[0].size());
  // All strings are stored before the first tuple is made, since a collection in between would
  // leave tuples held in the C++ vector stale.
  for (size_t i = 0; i < 们.size(); ++i)
    for (int j = 0; j < 宽; ++j) 存串(起 + 宽 * static_cast<int>(i) + j, 们[i][static_cast<size_t>(j)]);
  std::vector<值> 元素;
  for (size_t i = 0; i < 们.size(); ++i) {
    // Indexing from this pointer relies on neighbouring slots lying next to each other in memory.
    值 *格 = &保留格(起 + 宽 * static_cast<int>(i));
    元素.push_back(宽 == 2 ? 元组(格[0], 格[1]) : 元组(格[0], 格[1], 格[2], 格[3]));
  }
  return 列(元素);
}

std::vector<对> 取对列(值 v) {
  std::vector<对> 出;
  for (值 e : 取列(v)) 出.emplace_back(取文本(元组元素(e, 0)), 取文本(元组元素(e, 1)));
  return 出;
}

void 比对列(const std::vector<对> &实得, const std::vector<对> &应得, const char *什么) {
  必须(实得.size() == 应得.size(), 什么, "个数不同");
  for (size_t i = 0; i < 实得.size(); ++i) {
    必须相等(实得[i].first, 应得[i].first, 什么);
    必须相等(实得[i].second, 应得[i].second, 什么);
  }
}

// Four rows at most, so a list of width 4 starting at slot 10 ends at 25, and lists of width 2
// starting at 10 and 20 do not overlap.
std::vector<std::vector<std::string>> 取候选料(FuzzedDataProvider &料, size_t 宽) {
  std::vector<std::vector<std::string>> 们(料.ConsumeIntegralInRange<size_t>(0, 4));
  for (auto &一 : 们) {
    一.resize(宽);
    for (auto &s : 一) s = 料.ConsumeRandomLengthString(6);
  }
  return 们;
}
}  // namespace

void 模糊一次(FuzzedDataProvider &料) {
  int 选 = 料.ConsumeIntegralInRange(0, 3);
  std::string s = 取串料(料);
  存串(0, s);
  if (选 == 0) {
    必须相等(取文本(应用(编辑::删除末字符, {保留格(0)})), 删末参照(s), "删除末字符");
    必须(取爻(应用(编辑::只含命令名, {保留格(0)})) == 只含命令名参照(s), "只含命令名", 可见(s));
    必须相等(取文本(应用(编辑::引用程序名, {保留格(0)})), 引用参照(s), "引用程序名");
  } else if (选 == 1) {
    对 应得 = 分解参照(s);
    值 r = 应用(编辑::分解当前词, {保留格(0)});
    必须相等(取文本(元组元素(r, 0)), 应得.first, "已完成");
    必须相等(取文本(元组元素(r, 1)), 应得.second, "当前词");
    // The candidates may open only when something finished stands before an empty word, so an
    // entirely empty line gives no.
    必须(取爻(应用(编辑::空词可打开候选吗, {保留格(0)})) == (!应得.first.empty() && 应得.second.empty()), "空词可打开候选吗");
    auto 解读 = 解读参照(s);
    r = 应用(编辑::解读当前词, {保留格(0)});
    必须(取爻(元组元素(r, 0)) == 解读.first, "解读可用", 可见(s));
    必须相等(取文本(元组元素(r, 1)), 解读.second, "解读出的词");
  } else if (选 == 2) {
    auto 程序们 = 取候选料(料, 4);
    保留格(1) = 元组列(程序们, 10);
    std::vector<对> 命令, 路径;
    for (auto &p : 程序们) {
      // Each candidate pairs the completed line, which is the prefix s plus the quoted name, with
      // the unquoted name for display. Commands use field 1 and paths field 0; a path ending in a
      // slash gets no space after it.
      命令.emplace_back(s + 引用参照(p[1]) + " ", p[1]);
      路径.emplace_back(s + 引用参照(p[0]) + (以斜杠结尾(p[0]) ? "" : " "), p[0]);
    }
    比对列(取对列(应用(编辑::制作命令补全候选, {保留格(0), 保留格(1)})), 命令, "命令补全候选");
    比对列(取对列(应用(编辑::制作路径补全候选, {保留格(0), 保留格(1)})), 路径, "路径补全候选");
  } else {
    auto 已有 = 取候选料(料, 2), 新增 = 取候选料(料, 2);
    保留格(1) = 元组列(已有, 10);
    保留格(2) = 元组列(新增, 20);
    bool 在 = false;
    for (auto &c : 已有) 在 = 在 || c[1] == s;
    必须(取爻(应用(编辑::补全显示名已存在, {保留格(0), 保留格(1)})) == 在, "显示名已存在");
    std::vector<对> 应得;
    for (auto &c : 已有) 应得.emplace_back(c[0], c[1]);
    for (auto &c : 新增) {
      bool 见过 = false;
      // Entries are compared by display name only, and against those just added too, so a name
      // repeated within 新增 goes in once. Repeats already present in 已有 are kept.
      for (auto &e : 应得) 见过 = 见过 || e.second == c[1];
      if (!见过) 应得.emplace_back(c[0], c[1]);
    }
    比对列(取对列(应用(编辑::追加未见补全, {保留格(1), 保留格(2)})), 应得, "追加未见补全");
  }
}
