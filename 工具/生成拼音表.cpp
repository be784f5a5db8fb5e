// 拼音表生成器：用 ICU 的 Any-Latin 转写（再去掉组合附标、转成 ASCII）逐个码位求拉丁拼写，
// 写成 运行时支持库/原生/拼音表.cpp。只有它用 ICU；生成的表随源码提交，平常构建不需要 ICU。
// 用法：工具/生成拼音表.sh
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr uint32_t 码位上界 = 0x40000;  // 基本平面到第三平面（表意文字补充平面）
constexpr uint32_t 页大小 = 256;
// The top bit marks a Han character; the low 15 bits hold the spelling number.
constexpr uint16_t 汉字标记 = 0x8000;

bool 是字母数字(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 转写结果规整成 [a-z0-9 ]：字母小写，其余（含非 ASCII）每段并成一个空格，首尾的空格留着，
// 因为它们把这个字符的字母与左右的字母隔开（决定首字母）。没有字母数字时为空。
std::string 规整(const std::string &拉丁) {
  // For example "A--b" becomes "a b", while a result made only of separators becomes empty.
  std::string 出;
  bool 有字母数字 = false;
  for (char c : 拉丁) {
    if (是字母数字(c)) {
      出 += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      有字母数字 = true;
    } else if (出.empty() || 出.back() != ' ') {
      出 += ' ';
    }
  }
  return 有字母数字 ? 出 : std::string();
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "用法：生成拼音表 输出文件\n";
    return 2;
  }
  UErrorCode 错 = U_ZERO_ERROR;
  icu::Transliterator *转写 = icu::Transliterator::createInstance(
      "Any-Latin; NFD; [:Mn:] Remove; NFC; Latin-ASCII", UTRANS_FORWARD, 错);
  if (U_FAILURE(错)) {
    std::cerr << "无法建立转写器：" << u_errorName(错) << "\n";
    return 1;
  }

  std::vector<std::string> 拼写们{""};  // 0 号留作「无」
  std::map<std::string, uint16_t> 拼写号;
  std::vector<uint16_t> 项(码位上界, 0);
  uint32_t 汉字数 = 0, 其他数 = 0;
  for (uint32_t c = 0x80; c < 码位上界; ++c) {
    // Surrogates are not characters on their own, so their entries stay 0.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    icu::UnicodeString 文(static_cast<UChar32>(c));
    icu::UnicodeString 原 = 文;
    转写->transliterate(文);
    // A character the transliterator leaves unchanged has no Latin spelling and keeps entry 0.
    if (文 == 原) continue;
    std::string 拉丁;
    文.toUTF8String(拉丁);
    std::string 拼写 = 规整(拉丁);
    if (拼写.empty()) continue;
    UErrorCode 脚本错 = U_ZERO_ERROR;
    bool 汉字 = uscript_getScript(static_cast<UChar32>(c), &脚本错) == USCRIPT_HAN;
    // 汉字的音节自成一段：只留字母数字，左右的分隔由运行时补上。
    if (汉字) {
      std::string 音节;
      for (char ch : 拼写)
        if (ch != ' ') 音节 += ch;
      拼写 = 音节;
    }
    // A new spelling gets the current size as its number, which is the index push_back then gives
    // it; a repeated one reuses the earlier number. The first new spelling is number 1.
    auto [位置, 新] = 拼写号.try_emplace(拼写, static_cast<uint16_t>(拼写们.size()));
    if (新) 拼写们.push_back(拼写);
    // Stops before a number could reach bit 15 and be mistaken for the Han flag; the highest
    // number accepted is 32,766.
    if (拼写们.size() >= 汉字标记) {
      std::cerr << "拼写种类超过一个表项能编的数目\n";
      return 1;
    }
    // Spelling number 5 is stored as 0x8005 for a Han character and as 5 for any other.
    项[c] = static_cast<uint16_t>(位置->second | (汉字 ? 汉字标记 : 0));
    ++(汉字 ? 汉字数 : 其他数);
  }

  // 两级表：按页去重，全空的页共用一份。
  std::vector<std::vector<uint16_t>> 页们;
  std::map<std::vector<uint16_t>, uint16_t> 页号;
  std::vector<uint16_t> 页索引;
  // 0x40000 code points in pages of 256 give 1,024 index entries. Code point c is found in page
  // 页索引[c >> 8] at position c & 255.
  for (uint32_t 起 = 0; 起 < 码位上界; 起 += 页大小) {
    std::vector<uint16_t> 页(项.begin() + 起, 项.begin() + 起 + 页大小);
    auto [位置, 新] = 页号.try_emplace(页, static_cast<uint16_t>(页们.size()));
    if (新) 页们.push_back(页);
    页索引.push_back(位置->second);
  }

  std::ofstream 出(argv[1], std::ios::binary);
  出 << "// 由 工具/生成拼音表.cpp 据 ICU 的 Any-Latin 转写生成，勿手改。\n"
     << "// 汉字 " << 汉字数 << " 个，其他文字的字符 " << 其他数 << " 个，拼写 " << 拼写们.size() - 1 << " 种，页 "
     << 页们.size() << " 个。\n"
     << "#include \"运行时支持库/原生/拼音表.hpp\"\n\n";
  std::string 池;
  std::vector<uint32_t> 起点;
  for (auto &s : 拼写们) {
    // Records where each spelling begins in the pool. Spellings "", "a" and "bc" give the pool
    // "abc" and the starts 0, 0, 1, with the final 3 added after the loop.
    起点.push_back(static_cast<uint32_t>(池.size()));
    池 += s;
  }
  // The extra end offset lets a reader use 起点[i + 1] for the last spelling as well.
  起点.push_back(static_cast<uint32_t>(池.size()));
  出 << "const char 拼写池[] =";
  // Adjacent literals are joined by the compiler, so splitting every 100 characters changes
  // nothing in the pool. It holds only lowercase letters, digits and spaces, so nothing needs
  // escaping.
  for (size_t i = 0; i < 池.size(); i += 100) 出 << "\n    \"" << 池.substr(i, 100) << "\"";
  出 << ";\n\nconst uint32_t 拼写起点[" << 起点.size() << "] = {";
  for (size_t i = 0; i < 起点.size(); ++i) 出 << (i % 16 ? " " : "\n    ") << 起点[i] << ",";
  出 << "\n};\n\nconst uint16_t 拼音页索引[" << 页索引.size() << "] = {";
  for (size_t i = 0; i < 页索引.size(); ++i) 出 << (i % 16 ? " " : "\n    ") << 页索引[i] << ",";
  出 << "\n};\n\nconst uint16_t 拼音页[" << 页们.size() << "][" << 页大小 << "] = {";
  for (auto &页 : 页们) {
    出 << "\n    {";
    for (size_t i = 0; i < 页大小; ++i) 出 << (i % 16 ? " " : "\n        ") << 页[i] << ",";
    出 << "\n    },";
  }
  出 << "\n};\n";
  delete 转写;
  std::cerr << "汉字 " << 汉字数 << "，其他 " << 其他数 << "，拼写 " << 拼写们.size() - 1 << "，页 " << 页们.size() << "\n";
  return 出 ? 0 : 1;
}
