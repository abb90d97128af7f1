#!/usr/bin/env bash
# Builds the engine (Release) and runs the demo game in a window. Without a
# display it runs the demo headless with its recorded playthrough instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRT_TESTS=OFF -DVRT_BENCH=OFF
cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build-release/vrt examples/demo
fi
echo "demo: no display; playing examples/demo headless with examples/demo/playthrough.txt" >&2
exec build-release/vrt --headless --input examples/demo/playthrough.txt examples/demo
