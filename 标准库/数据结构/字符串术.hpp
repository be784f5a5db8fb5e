// 字符串术：按字符（通字符）计位置与长度的字符串操作，少数几个直接按字节。
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "运行时支持库/原生/字符串.hpp"
#include "运行时支持库/禾语函数.hpp"

namespace 标准库::数据结构::字符串术 {
#define 字符串术定义表(函, 常) \
  函(串转通字符, 1) \
  常(获取字符, 串转通字符) \
  函(通字符转串, 1) \
  常(合并, 通字符转串) \
  常(串组合并, 通字符转串) \
  函(字符串拼接, 2) \
  函(间合, 2) \
  函(字符串相等吗, 2) \
  常(串相等, 字符串相等吗) \
  常(字符串相等, 字符串相等吗) \
  函(串组相等, 2) \
  函(是子字符串吗, 2) \
  函(串结尾是它吗, 2) \
  函(串开头是它吗, 2) \
  函(去除串结尾, 2) \
  函(去除串开头, 2) \
  函(表示串, 1) \
  函(获取子字符串, 3) \
  函(串长度, 1) \
  函(搜索单个, 3) \
  函(串从左搜索单个, 2) \
  函(串从右搜索单个, 2) \
  函(字节长度, 1) \
  函(字符转整数, 2) \
  函(字节转字符串, 1) \
  函(字符串转无调拼音, 1) \
  函(字符串转拼音首字母, 1) \
  函(串是模糊子序列吗, 2) \
  函(串含非阿斯基字符吗, 1) \
  函(串查找替换, 3) \
  函(多态列表示, 2) \
  函(串列表示, 1) \
  函(可选值表示, 2)
禾语模块声明(字符串术定义表)

// —— C++ 接口 ——
// 体里按字节建串、切串、量字符。可能回收的几个把堆值参数当临时根，返回前更新。
using ::是续字节;
using ::字符末;
using ::解出字符;
using ::解一个字符;
// 串开头是它吗、串是模糊子序列吗的判定本身，给在 C++ 里逐个筛选的调用方。
bool 开头吻合(std::string_view 前缀, std::string_view 串);
bool 模糊子序列吗(std::string_view 查询, std::string_view 目标);
// 逐字节相等，与 字符串相等吗 同义。
inline bool 两串相等(值 甲, 值 乙) { return 串视图(甲) == 串视图(乙); }
inline bool 串等于文字(值 s, std::string_view 文字) { return 串视图(s) == 文字; }
// 与 串含非阿斯基字符吗 同义：有字符的首字节大于 127，即串首字节大于 127，或之后有 0xC0 及以上的字节。
inline bool 含非阿斯基字符(值 s) {
  std::string_view v = 串视图(s);
  if (v.empty()) return false;
  if (static_cast<unsigned char>(v[0]) > 127) return true;
  for (size_t i = 1; i < v.size(); ++i)
    if (static_cast<unsigned char>(v[i]) >= 0xC0) return true;
  return false;
}
// 文本在堆外（C++ 串、原生缓冲）的新串；可能回收。
inline 值 建串(std::string_view 文本) { return 新建堆串(文本.data(), 文本.size()); }
// s 的 [起, 起+长) 字节的新串；可能回收。
inline 值 切取字节(值 s, uint64_t 起, uint64_t 长) { return 复制字节片段(s, 起, 长); }
// 两遍拼出新串：遍(片) 把各片交给 片(字节, 长) 或 片(串)，每遍都从 根 与帧槽重取堆值；可能回收一次。
// 量长片：只累计长度的片（拼出串的第一遍），也可先量一段文本要多少槽位。
using ::量长片;
template <class 遍历>
值 拼出串(遍历 &&遍, std::initializer_list<值 *> 根 = {}) {
  return 两遍拼出(遍, 根);
}
// 一次建许多串：文本们先在 C++ 里写好；备好串们 一次备齐它们、每串另要的格子（与它同建的元组、缀格）
// 与 另要格数 格（可能回收，根随之更新）。留着返回的 已备空间 时 在备好空间建串 不回收。
[[nodiscard]] inline 已备空间 备好串们(const std::vector<std::string> &文本们, uint64_t 每串另要格数, uint64_t 另要格数,
                                      std::initializer_list<值 *> 根, 调用处 处 = 调用处()) {
  uint64_t 槽位数 = 另要格数;
  for (const std::string &文本 : 文本们) 槽位数 += 堆串槽位数(文本.size() + 1) + 每串另要格数;
  return 已备空间(槽位数, 根, 处);
}
inline 值 在备好空间建串(std::string_view 文本) { return 在已备空间建堆串(文本.data(), 文本.size()); }
}  // namespace 标准库::数据结构::字符串术
