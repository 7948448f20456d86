#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Xvfb, in
# parallel. Extra arguments go to ctest (for example -R tst_ResourcePool).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${ZN_BUILD_DIR:-build}
export ZN_FORCE_XVFB=1
cd "$BUILD_DIR"
exec bash ../scripts/xrun.sh ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
