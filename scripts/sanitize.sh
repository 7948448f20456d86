#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite under Xvfb with leak checking. Leaks
# inside Qt, Mesa, D-Bus, fontconfig and WebEngine are suppressed by
# scripts/lsan.supp; any other report fails its test. Extra arguments go to
# ctest (for example -R tst_ResourcePool).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
export ZN_BUILD_DIR=${ZN_BUILD_DIR:-build-asan}
bash scripts/build.sh -DZN_SANITIZE=ON

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$ROOT/scripts/ubsan.supp
export ZN_FORCE_XVFB=1
cd "$ZN_BUILD_DIR"
exec bash ../scripts/xrun.sh ctest --output-on-failure --parallel "${ZN_JOBS:-$(nproc)}" \
  --timeout 1200 "$@"
