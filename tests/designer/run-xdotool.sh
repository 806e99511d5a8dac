#!/bin/sh
# The drag test with real X events: Xvfb at 1280x1024, openbox so that a
# maximised window really is maximised, xdotool for the mouse.
#   KORVEL_SHOTS_DIR=/some/dir tests/designer/run-xdotool.sh   also saves screenshots
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KORVEL_BUILD:-$root/build}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
ninja -C "$build" -j"${JOBS:-2}" test_designer_xdrag_test
export KORVEL_SHOTS_DIR="${KORVEL_SHOTS_DIR:-$build/shots}"
export KORVEL_XDOTOOL_TEST=1
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    rc=0
    "$0" || rc=$?
    kill "$wm" 2>/dev/null || true
    exit "$rc"' "$build/tests/test_designer_xdrag_test"
echo "screenshots in $KORVEL_SHOTS_DIR"
