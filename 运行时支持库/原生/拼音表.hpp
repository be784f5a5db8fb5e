// 码位到拉丁拼写的两级表（由 工具/生成拼音表.sh 生成 拼音表.cpp）。
// 表项：0 为无；低十五位是拼写号，最高位标明汉字（音节与左右隔开）。
// 拼写 k 是 拼写池 里 [拼写起点[k], 拼写起点[k+1]) 的字节，只含小写字母、数字与空格。
#pragma once
#include <cstdint>

inline constexpr uint32_t 拼音表码位上界 = 0x40000;
inline constexpr uint16_t 拼音表汉字标记 = 0x8000;

extern const char 拼写池[];
extern const uint32_t 拼写起点[];
extern const uint16_t 拼音页索引[拼音表码位上界 / 256];
extern const uint16_t 拼音页[][256];

inline uint16_t 拼音表项(uint32_t 码位) {
  return 码位 < 拼音表码位上界 ? 拼音页[拼音页索引[码位 >> 8]][码位 & 255] : 0;
}
