#!/usr/bin/env bash
# Sets everything up, builds Veldmark, lays out the demo install folder and
# starts the editor in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDMARK_TESTS=OFF
cmake --build build -j "$(nproc)"

cd build/demo
# --force_run lets the editor start on a machine whose OpenGL is software only.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: the editor now runs on an invisible virtual screen (Xvfb),"
    echo "where nothing of it can be seen or used, and this command does not return."
    echo "Stop it with Ctrl+C. To see the editor, run this script in a desktop session"
    echo "(or over 'ssh -X', so that DISPLAY is set)."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./veldmark --force_run "$@"
fi
exec ./veldmark --force_run "$@"
