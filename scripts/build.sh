#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/.
# Fast when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

bash scripts/setup.sh

# Clones at other paths share the compiler cache.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

BUILD_DIR=${ZN_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# ZN_TARGETS: only these targets (space-separated).
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" --parallel "${ZN_JOBS:-$(nproc)}" ${ZN_TARGETS:+--target $ZN_TARGETS}
