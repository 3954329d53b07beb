#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Ostrel and installs Ostrel.vst3 into ~/.vst3, then
# cross-builds the Windows x64 bundle (build-windows/, see scripts/windows.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/windows.sh"

ostrel_install_packages
ostrel_fetch_juce
ostrel_configure
cmake --build "$OSTREL_BUILD" --target Ostrel_VST3 -j "$OSTREL_JOBS"

bundle="$OSTREL_BUILD/plugin/Ostrel_artefacts/Release/VST3/Ostrel.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Ostrel.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Ostrel.vst3"

ostrel_build_windows_bundle
echo "Built the Windows bundle $OSTREL_WINDOWS_BUNDLE and its zip $OSTREL_WINDOWS_ZIP"
