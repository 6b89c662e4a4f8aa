#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each of them for a bounded time, all
# at once. Usage: fuzz/run_fuzz.sh [seconds per target, default 60]
#
# Environment: A2M_FUZZ_BUILD (build folder, default build/fuzz under the
# repository), A2M_FUZZ_JOBS (fuzzing processes per target, default 1: with
# more, libFuzzer's fork mode, which loads the corpus once and hands parts of
# it to its processes), A2M_FUZZ_TARGETS (which targets, default all three).
# The seed corpora in fuzz/corpus/<target> are only read; what a run finds
# goes to <build>/corpus/<target>, crashes to <build>/artifacts/<target>/.
# Exits non-zero when a target found a crash.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${A2M_FUZZ_BUILD:-$top/build/fuzz}
jobs=${A2M_FUZZ_JOBS:-1}
targets=${A2M_FUZZ_TARGETS:-"list_reading_fuzz deck_store_fuzz conversion_fuzz"}

cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DA2M_BUILD_FUZZ=ON -DA2M_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${A2M_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target $targets

# A report of either sanitizer ends the input as a crash; -error_exitcode
# keeps the fuzzer's own crash status apart from the program's 1 and 2.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

max_len_of() {
    case $1 in
        list_reading_fuzz) echo 600 ;;   # a deck line and a bit more
        deck_store_fuzz) echo 16384 ;;   # room for lines past the cut
        conversion_fuzz) echo 8192 ;;
    esac
}

pids=()
for target in $targets; do
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    options=(-max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=25 -rss_limit_mb=4096
             -error_exitcode=77 -artifact_prefix="$artifacts/" -print_final_stats=1)
    if [ "$jobs" -gt 1 ]; then options+=(-fork="$jobs"); fi
    # The conversion target forks a child per input: a small quarantine
    # keeps the fuzzing process, and so each fork, small.
    asan_options=$ASAN_OPTIONS
    if [ "$target" = conversion_fuzz ]; then asan_options=$ASAN_OPTIONS:quarantine_size_mb=16; fi
    echo "== $target: ${seconds}s, log in $build/$target.log"
    ASAN_OPTIONS=$asan_options "$build/fuzz/$target" "${options[@]}" "$corpus" "$top/fuzz/corpus/$target" \
        >"$build/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        failed=1
    fi
done
for target in $targets; do
    echo "== $target"
    grep -E "^#[0-9]+.*(DONE|cov:)|stat::number_of_executed_units|ERROR: |SUMMARY|artifact" "$build/$target.log" |
        tail -3 || true
    ls "$build/artifacts/$target" | sed 's/^/   found: /'
done
exit $failed
