#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (under Xvfb when
# there is no display). Arguments go to the editor (a project file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${ZN_BUILD_DIR:-build}
exec bash scripts/xrun.sh "$BUILD_DIR/bin/Scenoral" "$@"
