#!/usr/bin/env bash
# Starts the veldmark of an install folder in a copy of it, waits for its
# window and OpenGL report, asks it to quit and checks that it ended cleanly.
# Usage: start_and_quit.sh INSTALL_FOLDER (run it where a display is, e.g.
# under xvfb-run).
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$src/." "$work/"
cd "$work"

./veldmark --force_run </dev/null >run.out 2>&1 &
pid=$!
for _ in $(seq 600); do
    grep -qs "OpenGL Situation" Log.txt && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -qs "OpenGL Situation" Log.txt; then
    echo "veldmark did not start:"; cat run.out Log.txt 2>/dev/null || true
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
fi
sleep 1
kill -TERM "$pid"
status=0
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "veldmark did not quit:"; cat Log.txt
    kill -KILL "$pid"
    exit 1
fi
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "veldmark ended with status $status:"; cat run.out Log.txt
    exit 1
fi
echo "veldmark started and quit cleanly."
