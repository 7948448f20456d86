#!/usr/bin/env bash
# Builds and runs the benchmarks (not CI tests) under Xvfb; figures go to
# standard output. Without arguments every benchmark runs; extra arguments
# select benchmark programs by name.
set -euo pipefail
cd "$(dirname "$0")/.."
ZN_BUILD_DIR=build-bench bash scripts/build.sh -DZN_BUILD_BENCH=ON -DZN_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
export ZN_FORCE_XVFB=1
for b in build-bench/bench/bench_*; do
  # CMake's *_autogen folders sit beside the programs.
  [ -f "$b" ] && [ -x "$b" ] || continue
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$(basename "$b")"; then continue; fi
  echo "== $(basename "$b")"
  ZNCG_APP_DIR=$(mktemp -d) ZN_DATA_DIR=$(pwd)/build-bench/bin \
    ZN_SCHEMA_DB=$(pwd)/build-bench/schema/zncg.db bash scripts/xrun.sh "$b"
done
