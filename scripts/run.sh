#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (under Xvfb when
# there is no display). Arguments go to the editor (a project file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${ZN_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ]; then
  exec bash scripts/xrun.sh "$BUILD_DIR/bin/Scenoral" "$@"
fi

# No display: a private X server of our own, and the operator is told so,
# with how to look at it and how to stop it.
dir=$(mktemp -d)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 +extension GLX +render \
  3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "run: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
cat >&2 <<EOF
There is no display here: the editor runs on a private X server, $DISPLAY (1920x1080).
  To see it, take a screenshot from another terminal and open the PNG:
      import -display $DISPLAY -window root scenoral.png
  To stop it: Ctrl+C here, or from another terminal: kill $server
  (the editor ends with its X server).
EOF
bash scripts/xrun.sh "$BUILD_DIR/bin/Scenoral" "$@"
