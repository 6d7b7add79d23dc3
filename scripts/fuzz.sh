#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz for a number of seconds, single
# process, starting from its seed corpus:
#
#     bash scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# Inputs it finds new go to build-fuzz/corpus/TARGET (not the repository);
# a crash is written to build-fuzz/crash-TARGET-*. Keep a crash as a
# regression by copying it into tests/fuzz/corpus/TARGET/ once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
if [ ! -d "tests/fuzz/corpus/$target" ]; then
    echo "no fuzz target '$target' (tests/fuzz/corpus/$target is missing)" >&2
    exit 2
fi
bash scripts/setup.sh --fuzz

# Several targets may be started at once: one builds at a time.
mkdir -p build-fuzz
(
    flock 9
    if [ ! -f build-fuzz/build.ninja ]; then
        CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
            -DVELDMARK_FUZZ=ON
    fi
    cmake --build build-fuzz --target "fuzz_$target" -j "${FUZZ_JOBS:-4}"
) 9>build-fuzz/.build-lock

mkdir -p "build-fuzz/corpus/$target"
exec "build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
    -max_len=65536 -artifact_prefix="build-fuzz/crash-$target-" "$@" \
    "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target"
