#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite under Xvfb with leak checking. Leaks
# inside the libraries scripts/lsan.supp names are suppressed, Mesa's driver
# stays loaded; any other report fails its test. Extra arguments go to ctest
# (for example -R tst_ResourcePool).
set -euo pipefail
# No session bus: libdbus would fork dbus-launch from a thread, and the child
# can deadlock on the sanitizer's allocator lock. Nothing here needs a bus.
export DBUS_SESSION_BUS_ADDRESS=disabled:
cd "$(dirname "$0")/.."
ROOT=$(pwd)
export ZN_BUILD_DIR=${ZN_BUILD_DIR:-build-asan}
# Tools run during the build (the icon renderer) are not what is checked here.
ASAN_OPTIONS=detect_leaks=0 bash scripts/build.sh -DZN_SANITIZE=ON

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0
# Mesa's driver is unloaded before leaks are checked, and what only its data
# still points to would look leaked: keep it loaded.
DRI_DRIVER=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
if [ -f "$DRI_DRIVER" ]; then
  export LD_PRELOAD=$DRI_DRIVER
  ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
fi
export LSAN_OPTIONS=suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$ROOT/scripts/ubsan.supp
export ZN_FORCE_XVFB=1
cd "$ZN_BUILD_DIR"
exec bash ../scripts/xrun.sh ctest --output-on-failure --parallel "${ZN_JOBS:-$(nproc)}" \
  --timeout 1200 "$@"
