#include "字符串.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "杂项.hpp"
#include "运行时栈.hpp"

// 先问 snprintf 要多长，再格式化进本地缓冲，复制成堆串。
template <class 数>
static 值 格式化为串(const char *格式, 数 x) {
  int 长 = std::snprintf(nullptr, 0, 格式, x);
  if (长 <= 0) 报错并中止("复制 C 字符串时长度必须包含结尾零字节");
  std::unique_ptr<char[]> 缓冲(new char[static_cast<size_t>(长) + 1]);
  std::snprintf(缓冲.get(), static_cast<size_t>(长) + 1, 格式, x);
  return 新建堆串(缓冲.get(), static_cast<uint64_t>(长));
}

值 禾语_整数转字符串(值 n) { return 格式化为串("%lld", static_cast<long long>(取整数(n))); }
值 禾语_小数转字符串(值 x) { return 格式化为串("%lf", 取小数(x)); }

// 前导空白、可选符号、数字；没有数字得零，越界取两端，尾随文字不管。
值 禾语_字符串转整数(值 s) { return 整数值(std::strtoll(串字节(s), nullptr, 10)); }
值 禾语_字符串转小数(值 s) { return 小数值(std::strtod(串字节(s), nullptr)); }
