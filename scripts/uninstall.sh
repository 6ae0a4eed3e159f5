#!/usr/bin/env bash
# make uninstall: removes exactly the files of the list that
# scripts/install.sh wrote, and then the list itself.
#
#   scripts/uninstall.sh LIST
set -euo pipefail

list=$1
if [ ! -f "$list" ]; then
    echo "Nothing to uninstall: $list is missing (make install writes it)." >&2
    exit 1
fi
# CMake ends the manifest without a line break.
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    rm -f -- "$file"
    echo "Removed: $file"
done <"$list"
rm -f -- "$list"
