/*
 * Builds heap strings from the current local time, either in the fixed ctime layout or through a
 * caller's strftime format, whose length determines the temporary buffer's size.
 */
#include "时间.hpp"

#include <cstring>
#include <ctime>
#include <memory>

#include "运行时栈.hpp"

值 禾语_获取当前本地日期时间字符串() {
  std::time_t 现在 = std::time(nullptr);
  const char *文本 = std::ctime(&现在);
  if (!文本) 文本 = "";
  return 新建堆串(文本, std::strlen(文本));
}

值 禾语_格式化当前本地日期时间(值 格式) {
  uint64_t 容量 = 2 * 串长度(格式);
  if (容量 == 0) return 新建堆串(0);
  std::time_t 现在 = std::time(nullptr);
  std::tm 本地;
  if (!localtime_r(&现在, &本地)) return 新建堆串(0);
  std::unique_ptr<char[]> 缓冲(new char[容量]);
  size_t n = std::strftime(缓冲.get(), 容量, 串字节(格式), &本地);
  return 新建堆串(缓冲.get(), n);
}
