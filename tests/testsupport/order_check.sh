#!/bin/bash
# Runs a QtTest program's test functions each alone, then every row of every function in
# reversed order: a test that leans on what another left behind, or on coming after it, fails.
program=$1
functions=$("$program" -functions 2>/dev/null | sed -n 's/()$//p')
[ -n "$functions" ] || { echo "order_check: $program lists no test functions"; exit 1; }
failed=0
for function in $functions; do
  if ! output=$("$program" "$function" 2>&1); then
    echo "$output"
    echo "order_check: $function fails when it runs alone"
    failed=1
  fi
done
# "Class function row" (or "Class function" for one without rows) -> "function:row", last first.
mapfile -t reversed < <("$program" -datatags 2>/dev/null | cut -d' ' -f2- | sed 's/ /:/' | tac)
if ! output=$("$program" "${reversed[@]}" 2>&1); then
  echo "$output"
  echo "order_check: the rows fail in reversed order"
  failed=1
fi
[ $failed = 0 ] && echo "order_check: $(echo "$functions" | wc -l) functions pass alone, ${#reversed[@]} rows in reversed order"
exit $failed
