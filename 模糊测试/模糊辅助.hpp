// 模糊测试的公用部分：进程启动一次禾语库（一兆小堆），比对失败就报告并中止，
// 以及各目标共用的小参照（按续字节切分通字符、命令行分词）。
#pragma once
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "测试/宿主调用.hpp"

// 每个目标定义：一次输入。库已初始化，宿主状态已重置。
void 模糊一次(FuzzedDataProvider &料);

// 打印 说明 与 细节，中止进程，模糊器记下这个输入。
[[noreturn]] void 不符(const char *说明, const std::string &细节);
// 条件不成立就 不符；细节只在那时才求值。
#define 必须(条件, 说明, ...)                                  \
  do {                                                         \
    if (!(条件)) [[unlikely]] 不符((说明), std::string(__VA_ARGS__)); \
  } while (0)
// 两者须相等，不等时把两边都打印出来。
void 必须相等(const std::string &实得, const std::string &应得, const char *说明);
// Failure details carry raw fuzz bytes, which may be invalid UTF-8 or control characters, so the
// targets pass them through here before adding them to a message.
std::string 可见(const std::string &字节);

// 截住语言异常地应用；结果值在下一次分配之前有效。
// 函数 按引用传（定义格或保留格），实参都求完值才读它。花括号里的实参从左到右求值，
// 会回收的（存串 之类）只能是第一个，其余是保留格与不在堆上的值。
应用结果 试应用(const 值 &函数, std::initializer_list<值> 实参);
// 期望正常返回。
值 应用(const 值 &函数, std::initializer_list<值> 实参);

std::string 取文本(值 v);
// The values handed back lie outside the reserved slots, so read them before the next allocation;
// 取候选料 style data that must outlive one belongs in slots or std::string.
std::vector<值> 取列(值 v);
std::vector<std::string> 取串列(值 v);
// 存进保留格 i 的新堆串（之前的保留格随回收更新）。
值 存串(int i, const std::string &文本);

// —— 参照 ——
bool 是续字节参照(unsigned char b);
// 通字符：首字节及其后的续字节（0x80–0xBF），不看首字节声明的长度。
std::vector<std::string> 切分通字符(const std::string &s);
// Takes a whole character as produced by 切分通字符, not a byte, so a separator followed by stray
// continuation bytes is passed in as one longer string.
bool 是分隔参照(const std::string &字符);
// Check 成功 before using 参数们, as 解读参照 does.
struct 分词参照结果 {
  bool 成功;
  std::vector<std::string> 参数们;
  std::string 错误信息;
};
分词参照结果 参照分词(const std::string &行);
// 像 strtol 以十进制读：先导空白、可选符号、数字，遇别的字节（含 NUL）即停；越界取极值；没有数字得 0。
int64_t 参照读十进制(const std::string &文本);

// 从料里取一段文本；偶尔把它重复许多遍（到 放大上限 为止），让大块分配与回收也走到。
std::string 取串料(FuzzedDataProvider &料, size_t 最长 = 64, size_t 放大上限 = 16 << 10);
