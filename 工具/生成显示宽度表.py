#!/usr/bin/env python3
# 据 Python 自带的 Unicode 数据生成终端显示宽度表，重写 禾语终端/交互编辑/显示宽度表.cpp。
# 宽 2：东亚宽度为 W 或 F 的字符，以及表意文字各区里尚未分配的码位；
# 宽 0：非间距与封闭组合符（Mn、Me）、格式字符（Cf，软连字符除外）、朝鲜文中声与终声字母。
# 其余（包括别处未分配的码位）一律为 1；控制字符不在表内，由显示时先换成可见形式。
import sys
import unicodedata

表意文字区 = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def 宽度(c):
    if any(起 <= c <= 止 for 起, 止 in 表意文字区):
        return 2
    ch = chr(c)
    类 = unicodedata.category(ch)
    if 类 == "Cn":
        return 1
    if 类 in ("Mn", "Me") or (类 == "Cf" and c != 0xAD) or 0x1160 <= c <= 0x11FF:
        return 0
    if unicodedata.east_asian_width(ch) in ("W", "F"):
        return 2
    return 1


def 区间们():
    结果 = []
    for c in range(0x300, 0x110000):
        w = 宽度(c)
        if w == 1:
            continue
        if 结果 and 结果[-1][2] == w and 结果[-1][1] == c - 1:
            结果[-1][1] = c
        else:
            结果.append([c, c, w])
    return 结果


def main():
    出路径 = sys.argv[1]
    区间 = 区间们()
    行们 = [
        "// 由 工具/生成显示宽度表.py 据 Unicode %s 生成，勿手改。" % unicodedata.unidata_version,
        '#include "禾语终端/交互编辑/显示宽度.hpp"',
        "",
        "namespace 禾语终端::交互编辑::显示 {",
        "const 宽度区间 宽度区间表[] = {",
    ]
    for 起, 止, w in 区间:
        行们.append("    {0x%X, 0x%X, %d}," % (起, 止, w))
    行们 += ["};", "const unsigned 宽度区间数 = sizeof 宽度区间表 / sizeof 宽度区间表[0];",
             "}  // namespace 禾语终端::交互编辑::显示", ""]
    with open(出路径, "w", encoding="utf-8") as f:
        f.write("\n".join(行们))


main()
