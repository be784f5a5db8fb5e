// 拼音：把 UTF-8 文本转成小写无调全拼或拼音首字母。
// 汉字成段查编进程序的词表按词读（繁体字按简体字读），其他文字的拉丁拼写查码位表；
// 之后取哪些字节、小写、取首字母按固定规则。
// 不带码位表构建时（HY_PINYIN_TABLE=OFF）走回退规则：只留 ASCII 字母与数字。
#pragma once
#include "值.hpp"
#include "运行时栈.hpp"

#ifdef 禾语_无拼音表
inline constexpr bool 有拼音表 = false;
#else
inline constexpr bool 有拼音表 = true;
#endif

值 禾语_字符串转无调拼音(值 s);
值 禾语_字符串转拼音首字母(值 s);
// 标志 0：全拼，每个字母数字字节小写写出；1：首字母，每段连续字母数字只写第一个。
值 拼写转禾语值(值 s, int 标志, 调用处 处 = 调用处());
// 回退规则：ASCII 字母与数字小写写出，其他 ASCII 字节丢掉，非 ASCII 字符按首字节的长度整个跳过。
值 拉丁拼写回退(值 s, 调用处 处 = 调用处());
#ifndef 禾语_无拼音表
// 拼写转禾语值 的转写本身：把 s 的 n 个字节按 标志 转写，前 容量 个字节写进 出，返回全长。
uint64_t 拉丁拼写(const unsigned char *s, uint64_t n, int 标志, char *出, uint64_t 容量);
#endif
