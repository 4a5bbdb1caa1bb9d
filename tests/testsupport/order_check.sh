#!/bin/bash
# Runs a QtTest program's test functions each alone, then all of them in reversed order: a test
# that leans on what another left behind, or on coming after it, fails here.
program=$1
functions=$("$program" -functions | sed -n 's/()$//p' | grep -v '_data$')
[ -n "$functions" ] || { echo "order_check: $program lists no test functions"; exit 1; }
failed=0
for function in $functions; do
  if ! output=$("$program" "$function" 2>&1); then
    echo "$output"
    echo "order_check: $function fails when it runs alone"
    failed=1
  fi
done
# shellcheck disable=SC2046 # one argument per function name
if ! output=$("$program" $(echo "$functions" | tac) 2>&1); then
  echo "$output"
  echo "order_check: the functions fail in reversed order"
  failed=1
fi
[ $failed = 0 ] && echo "order_check: $(echo "$functions" | wc -l) functions pass alone and in reversed order"
exit $failed
