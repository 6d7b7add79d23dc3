#!/usr/bin/env bash
# Installs what Veldmark needs to build, run and test on Debian 12.
# Skips the install when everything is already there. With --fuzz, adds
# what scripts/fuzz.sh needs.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libbenchmark-dev
    libsdl2-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0
    libpng-dev zlib1g-dev libminizip-dev
    libsodium-dev
    libturbojpeg0-dev
    xvfb xauth
)

# The fuzz script also needs clang and its fuzzer runtime; CI does not.
if [ "${1:-}" = "--fuzz" ]; then
    PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
