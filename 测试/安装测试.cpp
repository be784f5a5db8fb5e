// 安装：装进临时根目录，运行装好的 hysh，读装好的手册页。
#include <unistd.h>

#include <filesystem>

#include "测试/测试辅助.hpp"

namespace fs = std::filesystem;

TEST(安装, 装进临时根目录后可运行并有手册页) {
  char 模板[] = "/tmp/禾语安装XXXXXX";
  // mkdtemp fills in the six trailing X characters in place, so 模板 must be a writable array and is
  // read only afterwards.
  ASSERT_NE(mkdtemp(模板), nullptr);
  const std::string 根 = 模板;
  // DESTDIR is put in front of the prefix, so the files land under 根/usr/local and the real
  // /usr/local stays untouched.
  进程结果 装 = 运行程序({HY_CMAKE_COMMAND, "--install", HY_BUILD_DIR, "--prefix", "/usr/local"}, {{"DESTDIR", 根}});
  ASSERT_EQ(装.状态, 0) << 装.标准输出 << 装.标准错误;
  const std::string 程序 = 根 + "/usr/local/bin/hysh", 手册 = 根 + "/usr/local/share/man/man1/hysh.1";
  ASSERT_TRUE(fs::exists(程序));
  ASSERT_TRUE(fs::exists(手册));
  EXPECT_EQ(access(程序.c_str(), X_OK), 0);

  进程结果 跑 = 运行程序({程序, "-c", ""});
  EXPECT_EQ(跑.状态, 0) << 跑.标准错误;

  // The page is rendered only where man exists; MANPAGER=cat keeps it from waiting in a pager.
  if (access("/usr/bin/man", X_OK) == 0) {
    进程结果 读 = 运行程序({"/usr/bin/man", "-l", 手册}, {{"MANPAGER", "cat"}, {"MANWIDTH", "80"}});
    EXPECT_EQ(读.状态, 0) << 读.标准错误;
    EXPECT_NE(读.标准输出.find("禾语终端"), std::string::npos);
    EXPECT_NE(读.标准输出.find("HY_GC_INITIAL_HEAP_SIZE_MB"), std::string::npos);
  }
  fs::remove_all(根);
}
