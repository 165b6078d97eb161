#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in build-fuzz and runs each one for
# the given number of seconds (default 20) on a copy of its seed corpus under fuzz/corpus/, so
# the committed corpus stays as it is. Exits non-zero when a target crashes; the input that did
# it is kept in build-fuzz/fuzz/artifacts/.
#
#   fuzz/run.sh          20 s per target
#   fuzz/run.sh 5        a quick run, as CI does
#   fuzz/run.sh 1800     a long run: half an hour per target
#
# For a long run on several cores, run a target by hand with libFuzzer's fork mode, for example
#   build-fuzz/fuzz/fuzz_program -fork=4 -max_total_time=3600 -max_len=4096 -timeout=10 DIR
# where DIR starts as a copy of fuzz/corpus/fuzz_program. A crash input replays with
#   build-fuzz/fuzz/fuzz_program CRASH_FILE
set -euo pipefail

seconds="${1:-20}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELDRAN_FUZZ=ON \
    -DVELDRAN_TESTS=OFF -DVELDRAN_BENCH=OFF >/dev/null
fi
ninja -C "$build" fuzz_program fuzz_keydecode fuzz_padcalc_cli fuzz_padcalc_batch >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"

status=0
for target in fuzz_program fuzz_keydecode fuzz_padcalc_cli fuzz_padcalc_batch; do
  cp -r "$root/fuzz/corpus/$target" "$work/$target"
  echo "== $target: ${seconds} s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$work/$target" >"$work/$target.log" 2>&1; then
    echo "!! $target crashed:"
    grep -E 'invariant violated|keydecode:|padcalc fuzz:|ERROR|SUMMARY|Test unit written' "$work/$target.log" || tail -n 30 "$work/$target.log"
    status=1
  fi
  grep -E 'stat::(number_of_executed_units|average_exec_per_sec)' "$work/$target.log" || true
done
exit "$status"
