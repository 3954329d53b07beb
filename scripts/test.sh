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

configure_threads()
{
    configure_clang "$OSTREL_ROOT/build-tsan" -DOSTREL_SANITIZERS=thread -DOSTREL_VST3_VALIDATOR=
}

build_threads()
{
    cmake --build "$OSTREL_ROOT/build-tsan" --target OstrelStressTests -j "$OSTREL_JOBS"
}

configure_fuzz()
{
    configure_clang "$OSTREL_ROOT/build-fuzz" -DOSTREL_SANITIZERS=address,undefined \
        -DOSTREL_BUILD_FUZZERS=ON -DOSTREL_VST3_VALIDATOR=
}

build_fuzz()
{
    cmake --build "$OSTREL_ROOT/build-fuzz" --target OstrelStateFuzzer -j "$OSTREL_JOBS"
}

# The ThreadSanitizer and fuzzer builds each spend most of their time on one large JUCE source
# while the other cores wait, so the builds of those two stages are made side by side, at the
# first of them (configured one after the other: they share JUCE's juceaide folder); their lines
# of output are marked with the stage's name.
side_builds_made=no
make_side_builds()
{
    if [ "$side_builds_made" = yes ]; then
        return 0
    fi
    side_builds_made=yes
    local stage selected=() pids=() status=0
    for stage in threads fuzz; do
        case " $stages " in
            *" $stage "*) selected+=("$stage") ;;
        esac
    done
    for stage in "${selected[@]}"; do
        "configure_$stage"
    done
    for stage in "${selected[@]}"; do
        ("build_$stage" 2>&1 | sed -u "s/^/[$stage build] /") &
        pids+=("$!")
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=$?
    done
    return "$status"
}

stage_threads()
{
    make_side_builds
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        ctest --test-dir "$OSTREL_ROOT/build-tsan" -L stress --no-tests=error --output-on-failure
}

# The minute of fuzzing runs on one core: the stages after it go on beside it, and its result is
# shown at the end.
fuzz_pid=""
fuzz_output="$OSTREL_ROOT/build-fuzz/fuzz-stage.log"

stage_fuzz()
{
    make_side_builds
    "$OSTREL_ROOT/tests/fuzz/run-state-fuzzer.sh" "$OSTREL_ROOT/build-fuzz/tests/fuzz/OstrelStateFuzzer" \
        "$fuzz_seconds" >"$fuzz_output" 2>&1 &
    fuzz_pid="$!"
    echo "The fuzzer runs for $fuzz_seconds s beside the next stages; its result comes at the end."
}

finish_fuzz()
{
    if [ -z "$fuzz_pid" ]; then
        return 0
    fi
    local status=0
    wait "$fuzz_pid" || status=$?
    fuzz_pid=""
    echo "=== test stage: fuzz, result"
    cat "$fuzz_output"
    return "$status"
}

# A stage that fails ends the script: a fuzzer still running then goes too.
trap 'if [ -n "$fuzz_pid" ]; then pkill -P "$fuzz_pid" 2>/dev/null; kill "$fuzz_pid" 2>/dev/null; fi' EXIT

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
finish_fuzz
