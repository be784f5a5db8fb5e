#include "标准库/操作系统/系统名称.hpp"

#include "运行时支持库/原生/杂项.hpp"

namespace 标准库::操作系统::系统名称 {
值 当前系统是微软Windows, 当前系统是苹果MacOS, 当前系统是Linux;

namespace {
禾语表达式函数(当前系统是微软Windows体, 禾语_运行于Windows())
禾语表达式函数(当前系统是苹果MacOS体, 禾语_运行于MacOS())
禾语表达式函数(当前系统是Linux体, 禾语_运行于Linux())
}  // namespace

禾语初始化函数(初始化, 0)
  定义(当前系统是微软Windows, 定义函数<当前系统是微软Windows体, 1>());
  定义(当前系统是苹果MacOS, 定义函数<当前系统是苹果MacOS体, 1>());
  定义(当前系统是Linux, 定义函数<当前系统是Linux体, 1>());
  返回(元);
禾语函数结束
}  // namespace 标准库::操作系统::系统名称
