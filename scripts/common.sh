# Sourced by the build and test scripts (from the repository's root): the CMake configure step
# they share and the sanitizers' settings.

# Configures the build tree DIR; extra arguments go to CMake. A new tree uses Ninja when it is
# installed; an existing tree keeps the generator it was made with.
#   configure_tree DIR [CMAKE_ARGS...]
configure_tree() {
    local dir=$1 generator=()
    shift
    if command -v ninja >/dev/null 2>&1 && [ ! -f "$dir/CMakeCache.txt" ]; then generator=(-G Ninja); fi
    cmake -S . -B "$dir" "${generator[@]}" "$@"
}

# Runs a command with the sanitizers set to fail on their first report: AddressSanitizer with
# leak checks (minus the suppressed leaks of system libraries), UndefinedBehaviorSanitizer with
# a stack trace, ThreadSanitizer.
#   sanitized COMMAND [ARGS...]
sanitized() {
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan-suppressions.txt" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        "$@"
}
