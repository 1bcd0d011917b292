#!/usr/bin/env bash
# Builds the whole project against a JUCE 8 source archive under AddressSanitizer and
# UndefinedBehaviorSanitizer (build tree build-juce8/) and runs the whole test suite there. A
# debug build: JUCE's own assertions are on, and it compiles in a fraction of the time an
# optimised sanitizer build of JUCE 8 takes.
#   bash scripts/test-juce8.sh path/to/JUCE-8.x.y.tar.gz
set -euo pipefail
archive=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$(dirname "$0")/.."
source scripts/common.sh

bash scripts/setup.sh

# The archive unpacks to JUCE-<version>/; unpacked once per archive into the build tree.
juce_root=build-juce8/juce-source
stamp="$juce_root/.unpacked-from"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$archive" ]; then
    rm -rf "$juce_root"
    mkdir -p "$juce_root"
    tar xzf "$archive" -C "$juce_root"
    echo "$archive" > "$stamp"
fi
juce_dir=$(find "$juce_root" -mindepth 1 -maxdepth 1 -type d -name 'JUCE*' | head -n 1)
echo "== $(basename "$juce_dir") with AddressSanitizer + UndefinedBehaviorSanitizer"

configure_tree build-juce8 -DCMAKE_BUILD_TYPE=Debug -DFARSOUND_SANITIZE=address \
    -DFARSOUND_BUILD_BENCHMARKS=OFF -DFARSOUND_JUCE_DIR="$(cd "$juce_dir" && pwd)"
cmake --build build-juce8 --parallel "$(nproc)"
sanitized ctest --test-dir build-juce8 --output-on-failure --timeout 900 --parallel "$(nproc)"
