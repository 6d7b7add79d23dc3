#!/usr/bin/env bash
# Checks that every C++ source of the repository follows its .clang-format:
# lists each file that doesn't and fails. Fix one with clang-format -i FILE.
# The files are checked once each, in batches that run in parallel on every
# core this script may use.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format > /dev/null || { echo "clang-format is not installed" >&2; exit 2; }
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                                  'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' 'cmake/*.cpp')
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Each misformatted place is reported as "FILE:LINE:COLUMN: error: ...".
rc=0
printf '%s\0' "${files[@]}" |
    xargs -0 -n 16 -P "$(nproc)" clang-format --dry-run --Werror > /dev/null 2> "$out" || rc=$?
mapfile -t bad < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: .*/\1/p' "$out" | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}" >&2
    echo "${#bad[@]} of ${#files[@]} files don't follow .clang-format" >&2
    exit 1
fi
if [ "$rc" -ne 0 ]; then
    # clang-format failed without naming a misformatted place.
    cat "$out" >&2
    echo "clang-format failed (exit code $rc)" >&2
    exit 1
fi
echo "all ${#files[@]} files follow .clang-format"
