// 拼音准确率的打分程序：标准输入每行「集名\t文本\t全拼\t首字母」，按集数全拼与首字母对的个数。
// 由 工具/拼音准确率.mjs 编译并喂数据，不进构建。
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "运行时支持库/原生/拼音.hpp"

namespace {
std::string 转(const std::string &s, int 标志) {
  const auto *b = reinterpret_cast<const unsigned char *>(s.data());
  // The first call has no buffer and only returns the length; the second fills a string of exactly
  // that size.
  std::string 出(拉丁拼写(b, s.size(), 标志, nullptr, 0), '\0');
  拉丁拼写(b, s.size(), 标志, 出.data(), 出.size());
  return 出;
}
}  // namespace

int main() {
  struct 计 {
    long 总 = 0, 全拼对 = 0, 首字母对 = 0, 错例 = 0;
  };
  std::map<std::string, 计> 各集;
  std::string 行;
  while (std::getline(std::cin, 行)) {
    // Three tabs delimit four fields, and each search starts just past the previous tab.
    size_t a = 行.find('\t'), b = 行.find('\t', a + 1), c = 行.find('\t', b + 1);
    std::string 集 = 行.substr(0, a), 文 = 行.substr(a + 1, b - a - 1), 全 = 行.substr(b + 1, c - b - 1),
                首 = 行.substr(c + 1);
    计 &k = 各集[集];
    ++k.总;
    // Flag 0 asks for the full spelling and 1 for the initials.
    std::string 得全 = 转(文, 0), 得首 = 转(文, 1);
    k.全拼对 += 得全 == 全;
    k.首字母对 += 得首 == 首;
    // The counter advances only on a wrong full spelling, so each set prints at most its first
    // eight errors.
    if (得全 != 全 && k.错例++ < 8) std::cerr << 集 << "：" << 文 << " 得 " << 得全 << " 应为 " << 全 << "\n";
  }
  for (auto &[集, k] : 各集)
    std::printf("%s\t%ld 个\t全拼 %.2f %%（错 %ld）\t首字母 %.2f %%（错 %ld）\n", 集.c_str(), k.总,
                100.0 * k.全拼对 / k.总, k.总 - k.全拼对, 100.0 * k.首字母对 / k.总, k.总 - k.首字母对);
}
