// 汉字按词读的词表（由 工具/生成拼音词表.mjs 生成 拼音词表.cpp）。
// 字号：词表里的汉字从 1 起编号，0 为不在词表；繁体字的码位给它简体字的字号。
// 字 k 的读音是 词表字读音 [词表字读音起[k], 词表字读音起[k+1]) 的音节号，最常见的在前，至多四个；
// 音节 j 是 词表音节池 [词表音节起[j], 词表音节起[j+1]) 的小写字母。
// 代价是 −ln(词频) 的一字节刻度（越小越常见），255 为无词频。
// 长 L 的词按 (首字号, 其余字号) 排序：首字为 a 的词是 [首字起[a], 首字起[a+1])，
// 第 i 个词的其余字号是 尾[(L−1)i …]；读法[读法号[i]] 每两位是一个字的读音序号（0 为最常见的）。
// 多音字落单时的读音序号：词表邻字读 升序，每项是 ((字号 << 词表邻号位 | 邻字号) << 1 | 边) << 2 | 序号，
// 边 0 为左邻、1 为右邻；没有这对邻字时读最常见的音（序号 0）。
// 词表数词 是数词（一 二 …… 万 两 几）的字号，升序；词表数后读 升序，每项是 字号 << 2 | 序号，
// 是多音字在阿拉伯数字或数词之后落单时的读音（第3行 的 行 读 hang）。
// 词表位读 升序，每项是 (字号 << 1 | 位) << 2 | 序号：落单的多音字与也落单的邻字像一个两字词时，
// 在词里是首字（位 0）或末字（位 1）的读音；邻字在 词表单用字（单用比在词里常见的字，升序）里时不用。
#pragma once
#include <cstdint>

#include "拼音表.hpp"

inline constexpr int 词表最长词 = 8;
inline constexpr uint8_t 词表无频代价 = 255;
inline constexpr int 词表邻号位 = 14;

struct 词表词组 {
  const uint32_t *首字起;
  const uint16_t *尾;
  const uint8_t *代价;
  const uint8_t *读法号;
  const uint16_t *读法;
};

extern const char 词表音节池[];
extern const uint16_t 词表音节起[];
extern const uint16_t 词表字读音起[];
extern const uint16_t 词表字读音[];
extern const uint8_t 词表字代价[];
extern const uint32_t 词表邻字读[];
extern const uint32_t 词表邻字读数;
extern const uint32_t 词表位读[];
extern const uint32_t 词表位读数;
extern const uint16_t 词表单用字[];
extern const uint32_t 词表单用字数;
extern const uint16_t 词表数词[];
extern const uint32_t 词表数词数;
extern const uint32_t 词表数后读[];
extern const uint32_t 词表数后读数;
extern const uint16_t 词表字页索引[拼音表码位上界 / 256];
extern const uint16_t 词表字页[][256];
extern const 词表词组 词表词组们[词表最长词 + 1];

inline uint16_t 词表字号(uint32_t 码位) {
  return 码位 < 拼音表码位上界 ? 词表字页[词表字页索引[码位 >> 8]][码位 & 255] : 0;
}
