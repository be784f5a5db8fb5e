#!/bin/sh
# 编译并运行拼音表生成器（需要 ICU 开发包），重写 运行时支持库/原生/拼音表.cpp。
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -std=c++20 -O2 "$root/工具/生成拼音表.cpp" $(pkg-config --cflags --libs icu-i18n icu-uc) -o "$tmp/gen"
"$tmp/gen" "$root/运行时支持库/原生/拼音表.cpp"
