#!/usr/bin/env bash
# Steinberg's VST3 validator, built from the upstream tarballs of Debian's vst3sdk source
# package. Sourced after common.sh (defines functions only); run on its own it builds the
# validator and prints its path.
#
# The registry holds the six upstream tarballs of this version but not its .dsc or Debian
# patch, so `apt-get source` fails after fetching them; each tarball is then checked against
# the SHA-256 sums of the signed Sources index instead.

OSTREL_VST3SDK_VERSION="3.7.10.14+~4.13.3-4"
OSTREL_VST3SDK_COMPONENTS=(base cmake pluginterfaces public-sdk vstgui4)
OSTREL_VST3_VALIDATOR=""

ostrel_vst3sdk_tarballs()
{
    local upstream="${OSTREL_VST3SDK_VERSION%-*}"
    echo "vst3sdk_${upstream}.orig.tar.gz"
    local component
    for component in "${OSTREL_VST3SDK_COMPONENTS[@]}"; do
        echo "vst3sdk_${upstream}.orig-${component}.tar.gz"
    done
}

# Prints "sha256 name" for every file of the pinned version, from the Sources index.
ostrel_vst3sdk_checksums()
{
    apt-cache "${OSTREL_APT_OPTS[@]}" showsrc vst3sdk | awk -v version="$OSTREL_VST3SDK_VERSION" '
        /^$/ { inRecord = 0; inSums = 0; next }
        /^Package: / { inRecord = 0 }
        /^Version: / { inRecord = ($2 == version) }
        /^[^ ]/ { inSums = inRecord && ($1 == "Checksums-Sha256:"); next }
        inSums && NF == 3 { print $1, $3 }'
}

ostrel_verify_vst3sdk_tarballs()
{
    local downloads="$1"
    local sums
    sums="$(ostrel_vst3sdk_checksums)"
    if [ -z "$sums" ]; then
        echo "vst3sdk $OSTREL_VST3SDK_VERSION is not in the trixie Sources index" >&2
        return 1
    fi
    local name expected actual
    while read -r name; do
        expected="$(awk -v name="$name" '$2 == name { print $1 }' <<<"$sums")"
        if [ -z "$expected" ]; then
            echo "The Sources index lists no SHA-256 sum for $name" >&2
            return 1
        fi
        if [ ! -f "$downloads/$name" ]; then
            echo "Missing vst3sdk tarball: $downloads/$name" >&2
            return 1
        fi
        actual="$(sha256sum "$downloads/$name" | cut -d ' ' -f 1)"
        if [ "$actual" != "$expected" ]; then
            echo "SHA-256 mismatch for $name: expected $expected, got $actual" >&2
            return 1
        fi
    done < <(ostrel_vst3sdk_tarballs)
}

ostrel_fetch_vst3sdk_tarballs()
{
    local downloads="$1"
    if ostrel_verify_vst3sdk_tarballs "$downloads" 2>/dev/null; then
        return 0
    fi
    rm -rf "$downloads"
    mkdir -p "$downloads"
    # Expected to exit 100 for the missing .dsc and Debian patch; the check below decides.
    (cd "$downloads" && apt-get "${OSTREL_APT_OPTS[@]}" source --download-only "vst3sdk=$OSTREL_VST3SDK_VERSION") ||
        echo "apt-get source did not fetch every file of vst3sdk; checking the upstream tarballs"
    ostrel_verify_vst3sdk_tarballs "$downloads"
}

# Unpacks a tarball holding a single top-level folder into dest, without that folder.
ostrel_unpack_single_root()
{
    local tarball="$1" dest="$2"
    local roots
    roots="$(tar -tzf "$tarball" | cut -d / -f 1 | sort -u)"
    if [ -z "$roots" ] || [ "$(wc -l <<<"$roots")" -ne 1 ]; then
        echo "Expected one top-level folder in $tarball, got: ${roots:-nothing}" >&2
        return 1
    fi
    mkdir -p "$dest"
    tar -xzf "$tarball" -C "$dest" --strip-components=1
}

ostrel_unpack_vst3sdk()
{
    local downloads="$1" source="$2"
    local upstream="${OSTREL_VST3SDK_VERSION%-*}"
    local staging="$source.partial"
    rm -rf "$staging" "$source"
    ostrel_unpack_single_root "$downloads/vst3sdk_${upstream}.orig.tar.gz" "$staging" || return 1
    local component
    for component in "${OSTREL_VST3SDK_COMPONENTS[@]}"; do
        rm -rf "${staging:?}/$component"
        ostrel_unpack_single_root "$downloads/vst3sdk_${upstream}.orig-${component}.tar.gz" \
            "$staging/$component" || return 1
    done
    ln -sfn public-sdk "$staging/public.sdk"
    mv "$staging" "$source"
}

# Builds the validator target of the vst3sdk sources through the CMake project in project (the SDK
# itself, or one that enters it), in a fresh build folder, with the SDK's examples, VSTGUI and
# post-build steps off, and installs the program as binary (the whole file or nothing). tests:
# find's tests that pick the program out of the build folder, as one list of words; the arguments
# after them: CMake options of the caller's.
ostrel_build_vst3sdk_validator()
{
    local project="$1" build="$2" binary="$3" tests
    read -ra tests <<<"$4"
    shift 4
    rm -rf "$build"
    cmake -S "$project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
        -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
        -DSMTG_RUN_VST_VALIDATOR=OFF \
        -DSMTG_CREATE_PLUGIN_LINK=OFF || return 1
    cmake --build "$build" --target validator -j "$OSTREL_JOBS" || return 1
    local built
    built="$(find "$build" -type f "${tests[@]}" -print -quit)"
    if [ -z "$built" ]; then
        echo "The vst3sdk build produced no $(basename "$binary") under $build" >&2
        return 1
    fi
    cp "$built" "$binary.partial"
    mv "$binary.partial" "$binary"
}

# The vst3sdk sources in dir/source (the folder appears whole or not at all), fetched, checked and
# unpacked unless they are there already.
ostrel_vst3sdk_source()
{
    local dir="$1"
    if [ -f "$dir/source/CMakeLists.txt" ]; then
        return 0
    fi
    ostrel_prepare_source_list || return 1
    ostrel_fetch_vst3sdk_tarballs "$dir/downloads" || return 1
    ostrel_unpack_vst3sdk "$dir/downloads" "$dir/source"
}

ostrel_build_validator()
{
    local dir="$OSTREL_CACHE/vst3sdk"
    local binary="$dir/validator"
    if [ -x "$binary" ]; then
        OSTREL_VST3_VALIDATOR="$binary"
        return 0
    fi
    ostrel_vst3sdk_source "$dir" || return 1
    ostrel_build_vst3sdk_validator "$dir/source" "$dir/build" "$binary" \
        "-name validator -perm -u+x" || return 1
    OSTREL_VST3_VALIDATOR="$binary"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    # shellcheck source=common.sh
    source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
    ostrel_build_validator >&2
    echo "$OSTREL_VST3_VALIDATOR"
fi
