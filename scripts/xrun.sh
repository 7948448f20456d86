#!/usr/bin/env bash
# Runs a command with a display: the current one, or a private Xvfb server
# with Mesa's software OpenGL.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=${LIBGL_ALWAYS_SOFTWARE:-1}
# Qt WebEngine refuses to start its sandbox as root; only the scripts turn
# it off, never the program itself.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -n "${DISPLAY:-}" ] && [ -z "${ZN_FORCE_XVFB:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX +render -noreset" "$@"
