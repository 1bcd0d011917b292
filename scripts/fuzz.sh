#!/usr/bin/env bash
# Set-up, then builds the fuzz targets (build-fuzz/: clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60), as many at once as there
# are cores. A crash, a sanitizer report, a leak, a timeout or a failed check fails the run; its
# input is printed in hex and base64 and kept in build-fuzz/findings/TARGET/.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     targets: state lv2_state audio_file
#                                                  standard_input arguments (all by default)
# Each target starts from its seeds (fuzz/corpus/TARGET/, left unchanged) and the inputs earlier
# runs found (build-fuzz/corpus/TARGET/, where new ones go).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(state lv2_state audio_file standard_input arguments)

bash scripts/setup.sh

build=build-fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

dictionary() {
    case $1 in
        state) echo fuzz/dictionaries/state.dict ;;
        lv2_state) echo fuzz/dictionaries/lv2_state.dict ;;
        audio_file|standard_input) echo fuzz/dictionaries/audio.dict ;;
        arguments) echo fuzz/dictionaries/arguments.dict ;;
    esac
}
max_len() {
    case $1 in
        arguments) echo 1024 ;;
        *) echo 8192 ;;
    esac
}

# Runs one target for the given time; its output goes to build-fuzz/logs/TARGET.log and its
# exit status to TARGET.status.
run_target() {
    local target=$1 status=0
    mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/logs"
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true) \
        "$build/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
            -max_len="$(max_len "$target")" -dict="$(dictionary "$target")" -print_final_stats=1 \
            -artifact_prefix="$build/findings/$target/" \
            "$build/corpus/$target" "fuzz/corpus/$target" > "$build/logs/$target.log" 2>&1 || status=$?
    echo "$status" > "$build/logs/$target.status"
}

# Prints what a target did, or how it failed and its input.
report() {
    local target=$1 status=$2 log=$build/logs/$1.log
    if [ "$status" -eq 0 ]; then
        # "#N DONE cov: C ft: F corp: ... exec/s: E rss: R"
        echo "fuzz_$target: $(grep -a 'DONE ' "$log" | tail -n 1 | sed 's/^#\([0-9]*\)[[:space:]]*DONE */\1 runs, /')"
        return
    fi
    echo "fuzz_$target FAILED (exit $status); the end of its log:"
    tail -n 60 "$log"
    local finding
    finding=$(grep -ao "Test unit written to [^ ]*" "$log" | tail -n 1 | sed 's/^Test unit written to //')
    if [ -n "$finding" ] && [ -f "$finding" ]; then
        echo "reproducing input $finding ($(stat -c %s "$finding") bytes), hex:"
        xxd "$finding" | head -n 256
        echo "base64:"
        base64 "$finding" | head -n 256
        echo "reproduce: ./$build/fuzz_$target $finding"
    fi
}

echo "== fuzzing ${targets[*]}, ${seconds} s each, $(nproc) at once"
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    rm -f "$build/logs/$target.status"
    run_target "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
    status=$(cat "$build/logs/$target.status" 2>/dev/null || echo 1)
    report "$target" "$status"
    [ "$status" -eq 0 ] || failed=1
done
exit $failed
