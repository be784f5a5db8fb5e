#!/bin/sh
# 用法：运行.sh 秒数 构建目录…
# 每个构建目录里的每个模糊目标跑 秒数 秒：新发现的输入写进构建目录里的工作语料，提交的种子语料只读。
# 最后列出每个目标的执行次数；任何一个目标发现问题，整个运行就失败。
set -eu
秒数=$1
shift
根=$(cd "$(dirname "$0")" && pwd)
失败=0
汇总=""
for 构建 in "$@"; do
  for 程序 in "$构建"/模糊_*; do
    [ -x "$程序" ] || continue
    名=$(basename "$程序")
    目标=${名#模糊_}
    工作="$构建/语料/$目标"
    mkdir -p "$工作" "$构建/发现"
    种子="$根/语料/$目标"
    [ -d "$种子" ] || 种子=""
    日志="$构建/日志_$目标.txt"
    # 压力构建每个回收点都回收，长输入一次要几十毫秒：只生成短的。
    限长=""
    grep -q '^HY_STRESS:BOOL=ON' "$构建/CMakeCache.txt" && 限长=-max_len=64
    if ASAN_OPTIONS=detect_leaks=0 "$程序" -max_total_time="$秒数" -print_final_stats=1 -timeout=30 $限长 \
        -artifact_prefix="$构建/发现/$目标-" "$工作" $种子 >"$日志" 2>&1; then
      状态=通过
    else
      状态=失败
      失败=1
      tail -n 40 "$日志"
    fi
    次数=$(sed -n 's/^stat::number_of_executed_units: *//p' "$日志" | tail -n 1)
    汇总="$汇总$构建 $目标 ${次数:-?} 次 $状态
"
  done
done
printf '%s' "$汇总"
exit $失败
