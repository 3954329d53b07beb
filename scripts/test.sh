#!/usr/bin/env bash
# Builds Ostrel with every test program, then runs all tests with CTest: the engine and editor
# tests, the VST3 host test that loads the built bundle from disk, and Steinberg's VST3
# validator. GUI tests run under xvfb-run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/vst3-validator.sh"

ostrel_install_packages
ostrel_fetch_juce
ostrel_build_validator

ostrel_configure -DOSTREL_BUILD_TESTS=ON -DOSTREL_VST3_VALIDATOR="$OSTREL_VST3_VALIDATOR"
cmake --build "$OSTREL_BUILD" -j "$OSTREL_JOBS"

mkdir -p "$OSTREL_BUILD/artifacts"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$OSTREL_BUILD" --output-on-failure -j "$OSTREL_JOBS" "$@"
