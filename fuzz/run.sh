#!/bin/bash
# Builds the fuzzers with clang in build-fuzz/ and runs each for SECONDS (default 60), all
# at once. Corpora and any crashing inputs stay in build-fuzz/; the exit code is 1 when
# a fuzzer found something.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-fuzz

cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$out"

names=(codec linebreaks search replace text utf8)
pids=()
for name in "${names[@]}"; do
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  # Texts up to 4 KB: long enough for every line-break and overlap pattern, short enough to
  # keep the naive references fast.
  "$out/fuzz_$name" "$out/corpus/$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$name/" >"$out/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log")
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$out/$name.log")
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$name: ${runs:-?} runs in ${took:-?} s, nothing found (corpus: $(ls "$out/corpus/$name" | wc -l) inputs)"
  else
    failed=1
    echo "fuzz_$name: FAILED (exit $status) after ${runs:-?} runs; see $out/$name.log and $out/artifacts/$name/"
    grep -m5 -E 'ERROR|SUMMARY|runtime error|deadly signal' "$out/$name.log" || true
  fi
done
exit $failed
