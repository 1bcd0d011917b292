#!/usr/bin/env bash
# Set-up, then the test suite under AddressSanitizer with UndefinedBehaviorSanitizer and leak
# checks (build-asan/), and the concurrency stress test under ThreadSanitizer (build-tsan/).
# Any sanitizer report fails the run. Naming one (address or thread) runs only that one.
#   bash scripts/sanitize.sh [address|thread]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

which=${1:-all}
case "$which" in
    all | address | thread) ;;
    *) echo "usage: bash scripts/sanitize.sh [address|thread]" >&2; exit 2 ;;
esac

bash scripts/setup.sh

configure() {
    configure_tree "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARSOUND_SANITIZE="$2" -DFARSOUND_BUILD_BENCHMARKS=OFF
}

if [ "$which" != thread ]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer + LeakSanitizer"
    configure build-asan address
    cmake --build build-asan --parallel "$(nproc)"
    sanitized ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$(nproc)"
fi

if [ "$which" != address ]; then
    echo "== ThreadSanitizer"
    configure build-tsan thread
    cmake --build build-tsan --parallel "$(nproc)" --target farsound_stress_tests
    sanitized ctest --test-dir build-tsan --output-on-failure --timeout 900 -R Concurrency
fi
