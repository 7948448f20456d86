#!/usr/bin/env bash
# Pictures of the built editor at work: starts it on a private X server
# (Xvfb, 1920x1080), opens a project made from a built-in template, selects a
# layer of each kind, opens the main dialogs, and writes PNG screenshots into
# a folder, with the project beside them ("晚间新闻.zn").
# usage: bash scripts/screenshots.sh [folder]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${ZN_BUILD_DIR:-build}
OUT=$(realpath -m "${1:-$BUILD_DIR/screenshots}")
mkdir -p "$OUT"

# An application folder of its own, laid out as the tests lay theirs: the
# data files the program ships, "config.ini" as shipped and "zncg.db" fresh
# from the schema. The program folder's copies hold what runs of the editor
# left there (recent projects, data sources), which the pictures must not show.
appdir=$(mktemp -d)
trap 'rm -rf "$appdir"' EXIT
for name in hlsl qss example ZnCGImageEngine images help richTextEditor plg.png trail.psi; do
  if [ -e "$BUILD_DIR/bin/$name" ]; then
    cp -r "$BUILD_DIR/bin/$name" "$appdir/"
  fi
done
cp data/config.ini "$appdir/config.ini"
cp "$BUILD_DIR/schema/zncg.db" "$appdir/zncg.db"

export ZNCG_APP_DIR="$appdir"
export TMPDIR="$appdir"
# Announcements to CG servers stay on this machine.
export ZN_DISCOVERY_ADDRESS=127.0.0.1
export ZN_FORCE_XVFB=1
bash scripts/xrun.sh "$BUILD_DIR/Scenoral/ZnScreenshots" "$OUT"
echo "Screenshots in $OUT"
