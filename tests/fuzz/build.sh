#!/bin/sh
# Builds the fuzz targets of the component-stream readers with clang and
# libFuzzer (packages clang, libclang-rt-14-dev). Not part of the main build.
#
#   tests/fuzz/build.sh [build-dir]
#   build-dir/fuzz_text -max_total_time=600 -rss_limit_mb=1024 tests/fuzz/corpus/text
#   build-dir/fuzz_binary -max_total_time=600 -rss_limit_mb=1024 tests/fuzz/corpus/binary
#   build-dir/fuzz_objects -max_total_time=300 -rss_limit_mb=1024 tests/fuzz/corpus/objects
#   ASAN_OPTIONS=detect_leaks=0 build-dir/fuzz_pagefile -max_total_time=600 -rss_limit_mb=2048 tests/fuzz/corpus/pagefile
#     (no leak check: the target keeps one application object for its whole run)
#   build-dir/fuzz_parameters -max_total_time=600 -rss_limit_mb=1024 tests/fuzz/corpus/parameters
#
# Crash inputs go to tests/fixtures/stream/regressions, which a unit test reads.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out"
flags="-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I$root/src $(pkg-config --cflags Qt6Core)"
sources="$root/src/storage/stream/streamvalue.cpp $root/src/storage/stream/textreader.cpp
         $root/src/storage/stream/textwriter.cpp $root/src/storage/stream/binaryform.cpp
         $root/src/storage/stream/colournames.cpp"
for target in fuzz_text fuzz_binary; do
    clang++ $flags "$here/$target.cpp" $sources $(pkg-config --libs Qt6Core) -o "$out/$target"
done

# Reading into live objects needs the platform classes, moc and Qt Widgets.
/usr/lib/qt6/libexec/moc -I"$root/src" "$here/fuzz_objects.cpp" -o "$out/fuzz_objects.moc"
objects="$root/src/platform/component.cpp $root/src/platform/classregistry.cpp
         $root/src/storage/stream/propertyreader.cpp $root/src/storage/stream/propertywriter.cpp
         $root/src/storage/stream/propertyvalues.cpp"
clang++ $flags -I"$out" $(pkg-config --cflags Qt6Widgets) "$here/fuzz_objects.cpp" $sources $objects \
    $(pkg-config --libs Qt6Widgets) -o "$out/fuzz_objects"

# Stored page files: the page list, its stream and the page metafile.
pagefile="$root/src/output/pagelist.cpp $root/src/output/stream.cpp $root/src/output/compress.cpp
          $root/src/platform/pagemetafile.cpp $root/src/platform/devicemetrics.cpp"
clang++ $flags $(pkg-config --cflags Qt6Gui) "$here/fuzz_pagefile.cpp" $pagefile \
    $(pkg-config --libs Qt6Gui) -o "$out/fuzz_pagefile"

# The dispatch system's parameter file.
clang++ $flags "$here/fuzz_parameters.cpp" "$root/src/shell/parameterfile.cpp" \
    $(pkg-config --libs Qt6Core) -o "$out/fuzz_parameters"
echo "built $out/fuzz_text $out/fuzz_binary $out/fuzz_objects $out/fuzz_pagefile $out/fuzz_parameters"
