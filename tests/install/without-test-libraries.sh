#!/usr/bin/env bash
# Configures and builds the program with BUILD_TESTING=OFF while CMake is
# told that GoogleTest, Qt Test and Google Benchmark do not exist.
# Usage: without-test-libraries.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$1
build=$2
cmake --fresh -S "$source_dir" -B "$build" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$build.log" 2>&1 || {
    cat "$build.log"
    exit 1
}
cmake --build "$build" --target kolvane
