// 系统名称：报告真正的构建平台。
#include "标准库/操作系统/系统名称.hpp"

#include "测试/测试辅助.hpp"

namespace 系统名称 = 标准库::操作系统::系统名称;

TEST(系统名称, 报告所在平台) {
#if defined(__APPLE__)
  // The order is Windows, macOS, Linux, as in the checks below.
  const bool 期望[3] = {false, true, false};
#elif defined(__linux__)
  const bool 期望[3] = {false, false, true};
#else
  // On other platforms all three functions must answer false.
  const bool 期望[3] = {false, false, false};
#endif
  EXPECT_EQ(取爻(应用(系统名称::当前系统是微软Windows, {元})), 期望[0]);
  EXPECT_EQ(取爻(应用(系统名称::当前系统是苹果MacOS, {元})), 期望[1]);
  EXPECT_EQ(取爻(应用(系统名称::当前系统是Linux, {元})), 期望[2]);
}
