#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -co --exclude-standard -- '*.h' '*.cpp'
else
    find . -path './build*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print0
fi | xargs -0 -r clang-format --dry-run --Werror
