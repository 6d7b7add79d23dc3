#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Any failure, sanitizer reports included, fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS=$(nproc)
BUILD=${BUILD_DIR:-build-test}
# Both builds fail on a warning in the project's own code (VELDMARK_WERROR).
# Line tables (-g1) are all the sanitizers' reports need for file and line,
# inlined calls included; full debug information (-g) cost a quarter or more
# of each file's compile time.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
      -DVELDMARK_SANITIZE=ON -DVELDMARK_TESTS=ON -DVELDMARK_BENCH=OFF -DVELDMARK_WERROR=ON
# The program as users get it: optimized, without sanitizers, started in its
# demo folder and quit again below, so that faults the sanitized build hides
# (or that only show in an optimized one) can't slip through. The benchmarks
# are built here, optimized and without sanitizers, as they are meant to run.
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDMARK_TESTS=OFF -DVELDMARK_BENCH=ON \
      -DVELDMARK_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"

# The optimized build is made while the tests run, below them in priority:
# the tests spend much of their time waiting (for their frames' idle waits,
# for their X servers), and the build takes the cores they leave.
setsid nice -n 15 cmake --build build-rel -j "$JOBS" >build-rel/build.log 2>&1 &
optimized=$!
trap 'kill -- "-$optimized" 2>/dev/null || true' EXIT

# Each test of a real window starts an X server of its own
# (scripts/with_x_server.sh); so many of them wait for the window system
# and for their frames that twice as many tests as cores keep the cores busy.
status=0
ctest --test-dir "$BUILD" -j "$((JOBS * 2))" --output-on-failure --timeout 600 || status=$?

built=0
wait "$optimized" || built=$?
trap - EXIT
cat build-rel/build.log
[ "$status" -eq 0 ] || exit "$status"
[ "$built" -eq 0 ] || exit "$built"

SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/start_and_quit.sh build-rel/demo

# Once more with the start tile's terrain picture cut short: a picture that
# scenery names and that can't be decoded is a warning, never the end.
cut=$(mktemp -d)
cp -a build-rel/demo/. "$cut/"
picture="Custom Scenery/Sample Tile/terrain/orchard.png"
head -c 90 "build-rel/demo/$picture" >"$cut/$picture"
SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/start_and_quit.sh "$cut"
rm -rf "$cut"

# Once more with a package whose taxiway edge lights, which the install's own
# light strings name, are junk: reported against the package and replaced by
# the install's own, never the end.
junk=$(mktemp -d)
cp -a build-rel/demo/. "$junk/"
cp -a testdata/packages/badlight "$junk/Custom Scenery/"
SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/start_and_quit.sh "$junk"
rm -rf "$junk"
