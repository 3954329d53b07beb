# The Windows x64 build of Ostrel, cross-compiled with Debian's MinGW-w64 and checked under Wine.
# Sourced after common.sh (defines functions only, and adds the Windows packages to the list that
# ostrel_install_packages installs).

OSTREL_PACKAGES+=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev binutils-mingw-w64-x86-64
    wine64 wine zip
)

OSTREL_WINDOWS_BUILD="${OSTREL_WINDOWS_BUILD_DIR:-$OSTREL_ROOT/build-windows}"
OSTREL_WINDOWS_TOOLCHAIN="$OSTREL_ROOT/cmake/x86_64-w64-mingw32.cmake"
OSTREL_WINDOWS_CACHE="$OSTREL_CACHE/windows"
OSTREL_MINGW_HEADERS="$OSTREL_WINDOWS_CACHE/mingw-w64-v12/usr/x86_64-w64-mingw32/include"
OSTREL_WINDOWS_CODECS="$OSTREL_WINDOWS_CACHE/codecs"
OSTREL_MINGW_HEADER_PACKAGES=(mingw-w64-x86-64-dev mingw-w64-common)
OSTREL_MINGW_HEADER_VERSION="12.0.0"

# apt options for a project-local list of trixie's binary packages (the newer mingw-w64 headers,
# which are architecture-independent) and Debian 12's source packages (the image codecs), with
# lists and caches of their own, leaving the machine's apt configuration untouched.
OSTREL_WINDOWS_APT_OPTS=()
ostrel_windows_prepare_list()
{
    local dir="$OSTREL_CACHE/apt-windows"
    mkdir -p "$dir/lists/partial" "$dir/parts" "$dir/cache/archives/partial"
    local mirror
    mirror="$(ostrel_debian_mirror)" || return 1
    {
        echo "deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main"
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main"
    } > "$dir/sources.list"
    OSTREL_WINDOWS_APT_OPTS=(
        -o "Dir::Etc::SourceList=$dir/sources.list"
        -o "Dir::Etc::SourceParts=$dir/parts"
        -o "Dir::State::Lists=$dir/lists"
        -o "Dir::Cache=$dir/cache"
        -o "APT::Sandbox::User=root"
    )
    if [ -z "$(ls -A "$dir/lists" | grep -v -e partial -e lock || true)" ]; then
        apt-get "${OSTREL_WINDOWS_APT_OPTS[@]}" update || return 1
    fi
}

# The mingw-w64 v12 headers (Debian 12 has v10, which lacks Direct2D and UI Automation
# declarations JUCE 8 uses), unpacked into the cache; the system's import libraries stay in use.
ostrel_fetch_mingw_headers()
{
    if [ -f "$OSTREL_MINGW_HEADERS/d2d1_3.h" ]; then
        return 0
    fi
    ostrel_windows_prepare_list || return 1
    local work="$OSTREL_WINDOWS_CACHE/mingw-w64-download"
    local dest="$OSTREL_WINDOWS_CACHE/mingw-w64-v12"
    rm -rf "$work" "$dest" "$dest.partial"
    mkdir -p "$work" "$dest.partial"
    (cd "$work" && apt-get "${OSTREL_WINDOWS_APT_OPTS[@]}" download "${OSTREL_MINGW_HEADER_PACKAGES[@]}") || return 1
    local package deb version
    for package in "${OSTREL_MINGW_HEADER_PACKAGES[@]}"; do
        deb="$(find "$work" -maxdepth 1 -name "${package}_*_all.deb" | head -n 1)"
        version="$(dpkg-deb -f "$deb" Version 2>/dev/null)"
        case "$version" in
            "$OSTREL_MINGW_HEADER_VERSION"-*) ;;
            *)
                echo "Expected $package $OSTREL_MINGW_HEADER_VERSION from trixie, got '${version:-nothing}'" >&2
                return 1
                ;;
        esac
        dpkg -x "$deb" "$dest.partial" || return 1
    done
    mv "$dest.partial" "$dest"
    rm -rf "$work"
    if [ ! -f "$OSTREL_MINGW_HEADERS/d2d1_3.h" ]; then
        echo "The mingw-w64 headers unpacked into $dest hold no d2d1_3.h" >&2
        return 1
    fi
}

# Builds one of Debian 12's source packages for Windows with CMake, static, into the codecs folder.
ostrel_build_windows_codec()
{
    local package="$1" version="$2"
    shift 2
    local work="$OSTREL_WINDOWS_CACHE/source-$package"
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get "${OSTREL_WINDOWS_APT_OPTS[@]}" source "$package") || return 1
    local tree
    tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "*-$version*" | head -n 1)"
    if [ -z "$tree" ]; then
        echo "Expected $package $version from Debian 12's sources, got: $(ls "$work")" >&2
        return 1
    fi
    cmake -S "$tree" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$OSTREL_WINDOWS_TOOLCHAIN" \
        -DCMAKE_INSTALL_PREFIX="$OSTREL_WINDOWS_CODECS.partial" "$@" >"$work/configure.log" || {
        cat "$work/configure.log" >&2
        return 1
    }
    cmake --build "$work/build" -j "$OSTREL_JOBS" >"$work/build.log" || {
        tail -n 50 "$work/build.log" >&2
        return 1
    }
    cmake --install "$work/build" >/dev/null || return 1
    if [ "$package" = libjpeg-turbo ]; then
        # JUCE's JPEG reader includes this internal header as well.
        cp "$tree/jpegint.h" "$OSTREL_WINDOWS_CODECS.partial/include/" || return 1
    fi
    rm -rf "$work"
}

# libpng and libjpeg as static MinGW libraries (Debian's JUCE tree links the system codecs instead
# of its bundled copies); zlib comes from libz-mingw-w64-dev.
ostrel_build_windows_codecs()
{
    if [ -f "$OSTREL_WINDOWS_CODECS/lib/libpng.a" ] && [ -f "$OSTREL_WINDOWS_CODECS/lib/libjpeg.a" ]; then
        return 0
    fi
    ostrel_windows_prepare_list || return 1
    rm -rf "$OSTREL_WINDOWS_CODECS" "$OSTREL_WINDOWS_CODECS.partial"
    ostrel_build_windows_codec libjpeg-turbo 2.1.5 -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF || return 1
    ostrel_build_windows_codec libpng1.6 1.6.39 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF || return 1
    mv "$OSTREL_WINDOWS_CODECS.partial" "$OSTREL_WINDOWS_CODECS"
}

# Wine runs the Windows programs of the build (JUCE's manifest helper, the validator, the tests)
# in a prefix of its own inside the build folder, always through tests/windows/run-under-wine.sh;
# ostrel_windows_configure hands both to CMake.
OSTREL_WINE_PREFIX="$OSTREL_WINDOWS_BUILD/wine"
OSTREL_WINE_RUNNER="$OSTREL_ROOT/tests/windows/run-under-wine.sh"
OSTREL_WINE_RETRY_LOG="$OSTREL_WINDOWS_BUILD/wine-launch-retries.log"

ostrel_wine()
{
    bash "$OSTREL_WINE_RUNNER" "$OSTREL_WINE_PREFIX" "$@"
}

# Ends the prefix's Wine server and every program still running in it.
ostrel_stop_wine()
{
    WINEPREFIX="$OSTREL_WINE_PREFIX" wineserver -k 2>/dev/null || true
}

# Under Wine, JUCE asks DirectWrite for its default sans-serif typeface as "Bitstream Vera Sans"
# (on Windows it asks for Verdana, which Windows ships). No font of that name is installed here, and
# without it JUCE draws no text at all: the editor's value boxes and gain fields stay empty. Wine's
# font replacements name DejaVu Sans (fonts-dejavu-core), Bitstream Vera's successor, in its place.
ostrel_replace_wine_fonts()
{
    if grep -qF '"Bitstream Vera Sans"="DejaVu Sans"' "$OSTREL_WINE_PREFIX/user.reg" 2>/dev/null; then
        return 0
    fi
    ostrel_wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Bitstream Vera Sans" \
        /t REG_SZ /d "DejaVu Sans" /f >/dev/null || return 1
    # The server writes the registry to the prefix's files as it ends.
    ostrel_stop_wine
}

ostrel_prepare_wine()
{
    if [ ! -f "$OSTREL_WINE_PREFIX/system.reg" ]; then
        mkdir -p "$OSTREL_WINE_PREFIX"
        WINEPREFIX="$OSTREL_WINE_PREFIX" WINEARCH=win64 WINEDEBUG=-all wineboot -i || return 1
        WINEPREFIX="$OSTREL_WINE_PREFIX" wineserver -w
    fi
    ostrel_replace_wine_fonts
}

ostrel_windows_configure()
{
    cmake -S "$OSTREL_ROOT" -B "$OSTREL_WINDOWS_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "$OSTREL_JUCEAIDE_OPTION" -DCMAKE_TOOLCHAIN_FILE="$OSTREL_WINDOWS_TOOLCHAIN" \
        -DOSTREL_MINGW_HEADERS="$OSTREL_MINGW_HEADERS" \
        -DOSTREL_WINDOWS_CODECS="$OSTREL_WINDOWS_CODECS" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="bash;$OSTREL_WINE_RUNNER;$OSTREL_WINE_PREFIX" \
        -DOSTREL_WINE_PREFIX="$OSTREL_WINE_PREFIX" \
        -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF "$@"
}

# The Windows build configured (arguments: further CMake options), after what it needs: the newer
# mingw-w64 headers, the codecs and the Wine prefix.
ostrel_prepare_windows_build()
{
    ostrel_fetch_mingw_headers || return 1
    ostrel_build_windows_codecs || return 1
    ostrel_prepare_wine || return 1
    ostrel_windows_configure "$@"
}

# The Windows bundle, and a zip of it to copy to a Windows machine.
OSTREL_WINDOWS_BUNDLE="$OSTREL_WINDOWS_BUILD/plugin/Ostrel_artefacts/Release/VST3/Ostrel.vst3"
OSTREL_WINDOWS_ZIP="$OSTREL_WINDOWS_BUILD/Ostrel-windows-x64.vst3.zip"

ostrel_build_windows_bundle()
{
    ostrel_prepare_windows_build "$@" || return 1
    cmake --build "$OSTREL_WINDOWS_BUILD" --target Ostrel_VST3 -j "$OSTREL_JOBS" || return 1
    if [ ! -f "$OSTREL_WINDOWS_BUNDLE/Contents/Resources/moduleinfo.json" ]; then
        echo "The Windows bundle has no moduleinfo.json: $OSTREL_WINDOWS_BUNDLE" >&2
        return 1
    fi
    rm -f "$OSTREL_WINDOWS_ZIP"
    (cd "$(dirname "$OSTREL_WINDOWS_BUNDLE")" && zip -qr "$OSTREL_WINDOWS_ZIP" Ostrel.vst3) || return 1
}

# Steinberg's validator for Windows, from the vst3sdk sources the Linux validator is built from
# (scripts/vst3-validator.sh, sourced before this file), through tests/windows/validator.
OSTREL_WINDOWS_VALIDATOR=""

ostrel_build_windows_validator()
{
    local dir="$OSTREL_CACHE/vst3sdk"
    local binary="$dir/validator.exe"
    if [ -f "$binary" ]; then
        OSTREL_WINDOWS_VALIDATOR="$binary"
        return 0
    fi
    ostrel_vst3sdk_source "$dir" || return 1
    ostrel_build_vst3sdk_validator "$OSTREL_ROOT/tests/windows/validator" "$dir/build-windows" \
        "$binary" "-name validator.exe" \
        -DCMAKE_TOOLCHAIN_FILE="$OSTREL_WINDOWS_TOOLCHAIN" \
        -DOSTREL_VST3SDK_SOURCE="$dir/source" || return 1
    OSTREL_WINDOWS_VALIDATOR="$binary"
}

# The Windows build's tests (built beforehand), through CTest on a virtual display. The tests start
# the prefix's Wine server as they need it; it starts fresh here and ends with the run, with
# whatever is left running in it. Launches that Wine failed to start and that were tried again
# (tests/windows/run-under-wine.sh) are listed at the end. Further arguments go to CTest.
ostrel_run_windows_tests()
{
    mkdir -p "$OSTREL_WINDOWS_BUILD/artifacts"
    ostrel_stop_wine
    rm -f "$OSTREL_WINE_RETRY_LOG"
    local status=0
    ostrel_run_under_display ctest --test-dir "$OSTREL_WINDOWS_BUILD" --no-tests=error \
        --output-on-failure -j "$OSTREL_JOBS" "$@" || status=$?
    ostrel_stop_wine
    if [ -s "$OSTREL_WINE_RETRY_LOG" ]; then
        echo "=== Wine launches tried again ($OSTREL_WINE_RETRY_LOG):"
        cat "$OSTREL_WINE_RETRY_LOG"
    else
        echo "=== No Wine launch was tried again."
    fi
    return "$status"
}
