#!/usr/bin/env bash
# Pictures of the built editor at work: starts it on a private X server
# (Xvfb, 1920x1080), opens a built-in template, selects a layer of each kind,
# opens the main dialogs, and writes PNG screenshots into a folder.
# usage: bash scripts/screenshots.sh [folder]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${ZN_BUILD_DIR:-build}
OUT=$(realpath -m "${1:-$BUILD_DIR/screenshots}")
mkdir -p "$OUT"

# An application directory of its own: the program's data files without the
# programs, so the run leaves the build's folder as it was.
appdir=$(mktemp -d)
trap 'rm -rf "$appdir"' EXIT
for entry in "$BUILD_DIR"/bin/*; do
  name=$(basename "$entry")
  case "$name" in
    *.so|*.so.*|log|CGPublichTemp) continue ;;
  esac
  if [ -f "$entry" ] && [ -x "$entry" ]; then
    continue
  fi
  cp -r "$entry" "$appdir/"
done

export ZNCG_APP_DIR="$appdir"
export TMPDIR="$appdir"
# Announcements to CG servers stay on this machine.
export ZN_DISCOVERY_ADDRESS=127.0.0.1
export ZN_FORCE_XVFB=1
bash scripts/xrun.sh "$BUILD_DIR/Scenoral/ZnScreenshots" "$OUT"
echo "Screenshots in $OUT"
