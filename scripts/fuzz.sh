#!/usr/bin/env bash
# Builds every fuzz/fuzz_*.cpp with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each for the given seconds (default 60) on a working copy of its seed
# corpus fuzz/corpus/<name>/ (build-fuzz/corpus/<name>/: new inputs never go into the source tree).
# Fails when a target finds a crash, a leak or undefined behaviour; the input that did it is left in
# build-fuzz/artifacts/<name>/. Usage: bash scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bash scripts/fuzz.sh [seconds]   (a whole number above 0; 60 when none is given)" >&2
    exit 2
fi

if ! command -v clang++ > /dev/null; then
    echo "clang++ is missing: run scripts/setup.sh (it installs clang and libclang-rt-14-dev)" >&2
    exit 1
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DQITANG_FUZZ=ON -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    "-DCMAKE_CXX_FLAGS_FUZZ=-O1 -g $flags" "-DCMAKE_C_FLAGS_FUZZ=-O1 -g $flags" \
    "-DCMAKE_EXE_LINKER_FLAGS_FUZZ=-fsanitize=address,undefined" "${launcher[@]}" > /dev/null
cmake --build build-fuzz --parallel --target fuzzers

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
summary=()
for source in fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    name=${target#fuzz_}
    work=build-fuzz/corpus/$name
    artifacts=build-fuzz/artifacts/$name
    mkdir -p "$work" "$artifacts" build-fuzz/logs
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
    log=build-fuzz/logs/$name.log
    echo "== $target: $seconds s on $work"
    status=0
    build-fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -artifact_prefix="$artifacts/" "$work" > "$log" 2>&1 || status=$?
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
    summary+=("$target: ${executions:-?} executions, ${coverage:-no coverage line}, $(find "$work" -type f | wc -l) inputs in corpus")
    if [ "$status" -ne 0 ]; then
        failed+=("$target")
        echo "-- $target failed (exit $status); the end of $log:"
        tail -n 60 "$log"
    fi
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
