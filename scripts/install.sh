#!/usr/bin/env bash
# make install: installs the build under PREFIX, below $DESTDIR if set, and
# keeps the list of installed files for make uninstall. The list is CMake's
# install_manifest.txt with DESTDIR in front, copied because make package
# writes that manifest again for its own staging tree.
#
#   scripts/install.sh BUILD_DIR PREFIX LIST
set -euo pipefail

build=$1
prefix=$2
list=$3
DESTDIR=${DESTDIR:-} cmake --install "$build" --prefix "$prefix"
sed "s|^|${DESTDIR:-}|" "$build/install_manifest.txt" >"$list"
