#!/bin/sh
# 用法：运行.sh 秒数 构建目录…
# 每个构建目录里的每个模糊目标跑 秒数 秒：新发现的输入写进构建目录里的工作语料，提交的种子语料只读。
# 最后列出每个目标的执行次数；任何一个目标发现问题，整个运行就失败。（shell 变量名只能是 ASCII。）
set -eu
seconds=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
failed=0
summary=""
for build in "$@"; do
  # 压力构建每个回收点都回收，长输入一次要几十毫秒：只生成短的。
  maxlen=""
  if grep -q '^HY_STRESS:BOOL=ON' "$build/CMakeCache.txt"; then maxlen=-max_len=64; fi
  for prog in "$build"/模糊_*; do
    [ -x "$prog" ] || continue
    name=$(basename "$prog")
    target=${name#模糊_}
    work="$build/语料/$target"
    mkdir -p "$work" "$build/发现"
    seeds="$here/语料/$target"
    [ -d "$seeds" ] || seeds=""
    log="$build/日志_$target.txt"
    if ASAN_OPTIONS=detect_leaks=0 "$prog" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 $maxlen \
        -artifact_prefix="$build/发现/$target-" "$work" $seeds >"$log" 2>&1; then
      status=通过
    else
      status=失败
      failed=1
      tail -n 40 "$log"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    summary="$summary$build $target ${runs:-?} 次 $status
"
  done
done
printf '%s' "$summary"
exit $failed
