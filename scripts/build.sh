#!/usr/bin/env bash
# Configures (once) and builds everything in build/ (Release). Extra arguments go to CMake's
# configure step, e.g. -DFARSOUND_JUCE_DIR=/path/to/JUCE.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

configure_tree build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build --parallel "$(nproc)"
