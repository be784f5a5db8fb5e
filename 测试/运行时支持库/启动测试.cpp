// 启动：环境变量与消息、性能分析开关、堆与栈的大小。
#include "测试/测试辅助.hpp"

namespace {
// 探针：以给定环境与参数重跑本测试程序，读出启动后的全局量。
TEST(DISABLED_启动探针, 打印配置) {
  // The differences count 16-byte slots, not bytes: 256 MB / 16 = 16777216. The parent test
  // compares this line literally, so changing its wording or field order means changing the
  // expectations too.
  std::printf("探针：调试=%d 首堆=%llu 阈值偏移=%lld 最大堆=%llu 栈=%llu 参数数=%d", 垃圾回收调试标记,
              static_cast<unsigned long long>(当前堆结束 - 当前堆),
              static_cast<long long>(禾语_当前堆垃圾回收阈值 - 当前堆), static_cast<unsigned long long>(最大堆大小),
              static_cast<unsigned long long>(禾语栈结束 - 禾语栈开始), 全局参数数量);
  // Index 0 is the program itself. Any remaining --gtest flag is left out so that only the
  // caller's own arguments are shown.
  for (int i = 1; i < 全局参数数量; ++i)
    if (std::strncmp(全局参数值[i], "--gtest", 7) != 0) std::printf(" 参数=%s", 全局参数值[i]);
  std::printf("\n");
}

// Starts this same test program as a child, since startup settings are read from the environment
// of a fresh process. Extra arguments go before the gtest flags, so a switch under test really
// comes first.
std::string 探针(const std::map<std::string, std::string> &环境, const std::vector<std::string> &额外参数 = {}) {
  std::vector<std::string> 命令{测试程序路径()};
  命令.insert(命令.end(), 额外参数.begin(), 额外参数.end());
  命令.push_back("--gtest_filter=DISABLED_启动探针.*");
  // A test whose name begins with DISABLED_ is skipped without this flag, even if the filter
  // selects it.
  命令.push_back("--gtest_also_run_disabled_tests");
  std::string 输出 = 运行程序(命令, 环境).标准输出;
  size_t 起 = 输出.find("探针：");
  // Returning the whole output instead of an empty string lets the failed comparison show what the
  // child printed.
  if (起 == std::string::npos) return "（探针没有输出）" + 输出;
  return 输出.substr(起, 输出.find('\n', 起) - 起);
}
}  // namespace

TEST(启动, 环境变量的消息) {
  auto 无效消息 = [&](const std::string &名, const std::string &值文本) {
    return "禾语：环境变量 " + 名 + " 的值「" + 值文本 + "」无效，沿用默认值\n";
  };
  // Setting a value to its default, 256 for the heap or 32 for the stack, prints nothing. Parsing
  // accepts leading blanks and a sign and stops at the first non-digit, so " +32x" is 32. The
  // stack setting counts units of 1048576 slots of 16 bytes, so 64 is reported as 1024 MB.
  struct 例 {
    std::map<std::string, std::string> 环境;
    std::string 标准错误;
  } 例们[] = {
      {{}, ""},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", "64"}}, "禾语初始堆已设为 64.00 MB\n"},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", "256"}}, ""},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", " +32x"}}, "禾语初始堆已设为 32.00 MB\n"},
      {{{"HY_GC_MAX_HEAP_SIZE_MB", "1024"}}, "禾语最大堆已设为 1024.00 MB\n"},
      {{{"HY_GC_INITIAL_STACK_SIZE_MB", "64"}}, "禾语初始栈已设为 1024 MB\n"},
      {{{"HY_GC_INITIAL_STACK_SIZE_MB", "32"}}, ""},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", "2"}, {"HY_GC_MAX_HEAP_SIZE_MB", "512"}, {"HY_GC_INITIAL_STACK_SIZE_MB", "1"}},
       "禾语初始堆已设为 2.00 MB\n禾语最大堆已设为 512.00 MB\n禾语初始栈已设为 16 MB\n"},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", "0"}}, 无效消息("HY_GC_INITIAL_HEAP_SIZE_MB", "0")},
      {{{"HY_GC_MAX_HEAP_SIZE_MB", "-5"}}, 无效消息("HY_GC_MAX_HEAP_SIZE_MB", "-5")},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", "abc"}}, 无效消息("HY_GC_INITIAL_HEAP_SIZE_MB", "abc")},
      {{{"HY_GC_INITIAL_STACK_SIZE_MB", "2048"}}, 无效消息("HY_GC_INITIAL_STACK_SIZE_MB", "2048")},
  };
  for (auto &e : 例们) {
    进程结果 r = 运行hysh({}, e.环境);
    EXPECT_EQ(r.标准错误, e.标准错误);
    // A rejected value is only reported; the program still runs and exits with 0.
    EXPECT_EQ(r.状态, 0) << r.标准错误;
  }
}

TEST(启动, 堆栈大小阈值与调试标记) {
  // The threshold is nine tenths of the first heap, rounded down: 16777216 × 0.9 gives 15099494.
  // An initial heap above the maximum is lowered to it, so 64 with a maximum of 32 yields 2097152
  // slots. The debug mark needs exactly "1"; "11" and "1 " leave it at 0.
  struct 例 {
    std::map<std::string, std::string> 环境;
    std::string 期望;
  } 例们[] = {
      {{}, "探针：调试=0 首堆=16777216 阈值偏移=15099494 最大堆=2147483648 栈=33554432 参数数=1"},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", "64"}},
       "探针：调试=0 首堆=4194304 阈值偏移=3774873 最大堆=2147483648 栈=33554432 参数数=1"},
      {{{"HY_GC_INITIAL_HEAP_SIZE_MB", "64"}, {"HY_GC_MAX_HEAP_SIZE_MB", "32"}},
       "探针：调试=0 首堆=2097152 阈值偏移=1887436 最大堆=2097152 栈=33554432 参数数=1"},
      {{{"HY_GC_INITIAL_STACK_SIZE_MB", "64"}},
       "探针：调试=0 首堆=16777216 阈值偏移=15099494 最大堆=2147483648 栈=67108864 参数数=1"},
      {{{"HY_GC_INITIAL_STACK_SIZE_MB", "4096"}},
       "探针：调试=0 首堆=16777216 阈值偏移=15099494 最大堆=2147483648 栈=33554432 参数数=1"},
      {{{"HY_GC_DEBUG_FLAG", "1"}}, "探针：调试=1 首堆=16777216 阈值偏移=15099494 最大堆=2147483648 栈=33554432 参数数=1"},
      {{{"HY_GC_DEBUG_FLAG", "11"}}, "探针：调试=0 首堆=16777216 阈值偏移=15099494 最大堆=2147483648 栈=33554432 参数数=1"},
      {{{"HY_GC_DEBUG_FLAG", "1 "}}, "探针：调试=0 首堆=16777216 阈值偏移=15099494 最大堆=2147483648 栈=33554432 参数数=1"},
  };
  for (auto &e : 例们) EXPECT_EQ(探针(e.环境), e.期望);
}

TEST(启动, 去掉开头的性能分析开关) {
  const std::string 开关 = "@禾语:启用性能分析=1";
  // Switches are removed only while they lead the argument list, and text after the prefix does
  // not save them. Once 甲 has been seen, a later switch stays an ordinary argument, giving a count
  // of 3.
  struct 例 {
    std::vector<std::string> 参数们;
    std::string 期望尾;
  } 例们[] = {
      {{开关}, "参数数=1"},
      {{开关, 开关 + "其余"}, "参数数=1"},
      {{开关, "甲"}, "参数数=2 参数=甲"},
      {{"甲", 开关}, "参数数=3 参数=甲 参数=" + 开关},
      {{"@禾语:启用性能分析=0"}, "参数数=2 参数=@禾语:启用性能分析=0"},
  };
  for (auto &e : 例们) {
    std::string 输出 = 探针({}, e.参数们);
    // Only the tail is compared, because the sizes printed before it are covered by the previous
    // test.
    EXPECT_TRUE(输出.size() >= e.期望尾.size() && 输出.ends_with(e.期望尾)) << 输出;
  }
}
