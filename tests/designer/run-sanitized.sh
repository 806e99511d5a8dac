#!/bin/sh
# The designer tests under AddressSanitizer and UBSan, in a build directory
# of their own (Debug). Bands own the selection frame as a child widget, so
# destroying bands is where a dangling pointer would show.
#
#   tests/designer/run-sanitized.sh            configure, build, run
#   JOBS=1 tests/designer/run-sanitized.sh     build with one job
#   BUILD_ONLY=1 tests/designer/run-sanitized.sh
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KORVEL_SANITIZE_BUILD:-$root/build-sanitize}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}

cmake -S "$root" -B "$build" -G Ninja -DKORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null

targets=""
for t in "$root"/tests/designer/*_test.cpp; do
    targets="$targets test_designer_$(basename "$t" .cpp)"
done
# shellcheck disable=SC2086
ninja -C "$build" -j"${JOBS:-2}" $targets
[ -n "${BUILD_ONLY:-}" ] && exit 0

# Any undefined behaviour fails the test; leaks of Qt's platform plugins at
# exit are not ours to mend, use-after-free and overflows are.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
cd "$build"
ctest -R '^designer\.' --output-on-failure
