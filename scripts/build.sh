#!/usr/bin/env bash
# Configures (once) and builds everything in build/ (Release). Extra arguments go to CMake's
# configure step, e.g. -DFARSOUND_JUCE_DIR=/path/to/JUCE.
set -euo pipefail
cd "$(dirname "$0")/.."

generator=()
if command -v ninja >/dev/null 2>&1 && [ ! -f build/CMakeCache.txt ]; then generator=(-G Ninja); fi

cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build --parallel "$(nproc)"
