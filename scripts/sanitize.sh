#!/usr/bin/env bash
# Set-up, then the test suite under AddressSanitizer with UndefinedBehaviorSanitizer and leak
# checks (build-asan/), and the concurrency stress test under ThreadSanitizer (build-tsan/).
# Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

configure() {
    local dir=$1 sanitizer=$2 generator=()
    if command -v ninja >/dev/null 2>&1 && [ ! -f "$dir/CMakeCache.txt" ]; then generator=(-G Ninja); fi
    cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARSOUND_SANITIZE="$sanitizer" \
        -DFARSOUND_BUILD_BENCHMARKS=OFF
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer + LeakSanitizer"
configure build-asan address
cmake --build build-asan --parallel "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan-suppressions.txt" \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --timeout 900

echo "== ThreadSanitizer"
configure build-tsan thread
cmake --build build-tsan --parallel "$(nproc)" --target farsound_stress_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure --timeout 900 -R Concurrency
