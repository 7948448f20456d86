#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite under Xvfb with leak checking. Leaks
# inside the libraries scripts/lsan.supp names are suppressed, Mesa's driver
# stays loaded; any other report fails its test. Extra arguments go to ctest
# (for example -R tst_ResourcePool).
#
# Options, before the ctest arguments:
#   --thread          ThreadSanitizer instead, in its own build build-tsan/
#                     (it cannot be combined with the others); a data race or
#                     lock-order report fails its test. Reports inside Qt,
#                     GLib, Mesa and Xlib themselves are suppressed by
#                     scripts/tsan.supp.
#   --stress SECONDS  builds only the compositor's stress test and runs it for
#                     that long instead of the suite (the suite runs it for a
#                     few seconds).
set -euo pipefail
# No session bus: libdbus would fork dbus-launch from a thread, and the child
# can deadlock on the sanitizer's allocator lock. Nothing here needs a bus.
export DBUS_SESSION_BUS_ADDRESS=disabled:
cd "$(dirname "$0")/.."
ROOT=$(pwd)
THREAD=
STRESS=
while [ $# -gt 0 ]; do
  case "$1" in
    --thread) THREAD=1; shift ;;
    --stress) STRESS=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ -n "$STRESS" ]; then
  export ZN_TARGETS=tst_RenderSystemStress
fi

# Runs the suite, or the stress test alone for $STRESS seconds.
run_tests() {
  cd "$ZN_BUILD_DIR"
  if [ -n "$STRESS" ]; then
    mkdir -p testdirs/tst_RenderSystemStress
    ZN_STRESS_SECONDS=$STRESS ZNCG_APP_DIR=$(pwd)/testdirs/tst_RenderSystemStress \
      ZN_DATA_DIR=$(pwd)/bin exec bash ../scripts/own-display.sh tests/tst_RenderSystemStress
  fi
  exec bash ../scripts/xrun.sh ctest --output-on-failure --parallel "${ZN_JOBS:-$(nproc)}" \
    --timeout 1200 "$@"
}

export ZN_FORCE_XVFB=1
if [ -n "$THREAD" ]; then
  export ZN_BUILD_DIR=${ZN_BUILD_DIR:-build-tsan}
  TSAN_FLAGS=-fsanitize=thread
  bash scripts/build.sh "-DCMAKE_C_FLAGS=$TSAN_FLAGS" "-DCMAKE_CXX_FLAGS=$TSAN_FLAGS" \
    "-DCMAKE_EXE_LINKER_FLAGS=$TSAN_FLAGS" "-DCMAKE_SHARED_LINKER_FLAGS=$TSAN_FLAGS"
  # Qt's locks and posted calls as our code uses them, made visible to the
  # sanitizer.
  g++ -std=c++17 -O2 -fPIC -shared scripts/tsan-qt-sync.cpp -o "$ZN_BUILD_DIR/libzn-tsan-qt-sync.so" -ldl
  export LD_PRELOAD=$(cd "$ZN_BUILD_DIR" && pwd)/libzn-tsan-qt-sync.so
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan.supp
  run_tests "$@"
fi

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
run_tests "$@"
