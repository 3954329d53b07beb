#!/usr/bin/env bash
# Builds and runs every test with CTest, in stages (OSTREL_TEST_STAGES picks some of them):
#   main        the release build: engine and editor tests, the VST3 host test that loads the
#               built bundle from disk, the bundle's moduleinfo.json, and Steinberg's VST3 validator
#   sanitizers  the same tests but the validator's, built with clang's AddressSanitizer (with
#               LeakSanitizer) and UndefinedBehaviorSanitizer
#   threads     the threaded stress test under ThreadSanitizer
#   fuzz        the saved-state fuzzer, for a bounded time
#   windows     the Windows x64 build (MinGW-w64): its exports and imports and moduleinfo.json, and
#               under Wine (tests/windows/run-under-wine.sh) Steinberg's validator built for
#               Windows, the engine and editor tests, the editor opened, closed and painted in
#               process, and the VST3 host test loading the Windows bundle
# GUI tests run under xvfb-run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/vst3-validator.sh"
source "$(dirname "${BASH_SOURCE[0]}")/windows.sh"

stages="${OSTREL_TEST_STAGES:-main sanitizers threads fuzz windows}"
fuzz_seconds="${OSTREL_FUZZ_SECONDS:-60}"

configure_clang()
{
    local dir="$1"
    shift
    CC=clang CXX=clang++ cmake -S "$OSTREL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "$OSTREL_JUCEAIDE_OPTION" -DOSTREL_BUILD_BENCH=OFF "$@"
}

stage_main()
{
    ostrel_build_validator
    ostrel_configure -DOSTREL_BUILD_TESTS=ON -DOSTREL_VST3_VALIDATOR="$OSTREL_VST3_VALIDATOR"
    cmake --build "$OSTREL_BUILD" -j "$OSTREL_JOBS"
    mkdir -p "$OSTREL_BUILD/artifacts"
    ostrel_run_under_display ctest --test-dir "$OSTREL_BUILD" --no-tests=error --output-on-failure -j "$OSTREL_JOBS"
}

stage_sanitizers()
{
    local dir="$OSTREL_ROOT/build-asan"
    configure_clang "$dir" -DOSTREL_SANITIZERS=address,undefined -DOSTREL_VST3_VALIDATOR=
    cmake --build "$dir" -j "$OSTREL_JOBS"
    mkdir -p "$dir/artifacts"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
        LSAN_OPTIONS="suppressions=$OSTREL_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ostrel_run_under_display ctest --test-dir "$dir" --no-tests=error --output-on-failure -j "$OSTREL_JOBS"
}

stage_threads()
{
    local dir="$OSTREL_ROOT/build-tsan"
    configure_clang "$dir" -DOSTREL_SANITIZERS=thread -DOSTREL_VST3_VALIDATOR=
    cmake --build "$dir" --target OstrelStressTests -j "$OSTREL_JOBS"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        ctest --test-dir "$dir" -L stress --no-tests=error --output-on-failure
}

stage_fuzz()
{
    local dir="$OSTREL_ROOT/build-fuzz"
    configure_clang "$dir" -DOSTREL_SANITIZERS=address,undefined -DOSTREL_BUILD_FUZZERS=ON \
        -DOSTREL_VST3_VALIDATOR=
    cmake --build "$dir" --target OstrelStateFuzzer -j "$OSTREL_JOBS"
    "$OSTREL_ROOT/tests/fuzz/run-state-fuzzer.sh" "$dir/tests/fuzz/OstrelStateFuzzer" "$fuzz_seconds"
}

stage_windows()
{
    ostrel_build_windows_validator
    ostrel_build_windows_bundle -DOSTREL_WINDOWS_VALIDATOR="$OSTREL_WINDOWS_VALIDATOR" \
        -DOSTREL_BUILD_TESTS=ON
    cmake --build "$OSTREL_WINDOWS_BUILD" --target OstrelEngineTests OstrelEditorTests \
        OstrelWindowsEditorTests OstrelWindowsHostTests -j "$OSTREL_JOBS"
    ostrel_run_windows_tests
}

ostrel_install_packages
ostrel_fetch_juce

for stage in $stages; do
    echo "=== test stage: $stage"
    "stage_$stage"
done
