#!/bin/bash
# The tracked C++ sources are formatted as .clang-format says. Exit 77 (skipped) when there is
# no clang-format or no git checkout to list the sources from.
cd "$(dirname "$0")/.." || exit 1
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format_check: skipped, clang-format is not installed (apt-get install clang-format)"
  exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format_check: skipped, not a git checkout: the tracked sources cannot be listed"
  exit 77
fi
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
