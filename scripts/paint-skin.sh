#!/usr/bin/env bash
# Repaints the editor skin, resources/OSTREL SKIN.png, with the skin painter program.
# Extra arguments go to the painter: --preview <file.png> also writes an 800 x 400 mock-up
# of the open editor (keep it out of the repository).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ostrel_install_packages
ostrel_fetch_juce

if [ ! -f "$OSTREL_BUILD/CMakeCache.txt" ]; then
    ostrel_configure
fi

cmake --build "$OSTREL_BUILD" --target OstrelSkinPainter -j "$OSTREL_JOBS"

config="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$OSTREL_BUILD/CMakeCache.txt")"
painter="$OSTREL_BUILD/resources/painter/OstrelSkinPainter_artefacts/${config:-Release}/OstrelSkinPainter"

"$painter" "$OSTREL_ROOT/resources/OSTREL SKIN.png" "$@"
echo "Painted $OSTREL_ROOT/resources/OSTREL SKIN.png"
