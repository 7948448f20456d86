#!/usr/bin/env bash
# Runs one test on an X server of its own. Tests running side by side on one
# display take each other's popups, keyboard grabs, clipboard and window
# activation; a private server per test keeps them apart. The server is
# stopped when the test ends. ZN_SCREEN gives another screen than 1920x1080x24.
set -uo pipefail
dir=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${ZN_SCREEN:-1920x1080x24}" +extension GLX +render \
  3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "own-display: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
