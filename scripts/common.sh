# Shared by setup.sh and test.sh: packages, the project-local Debian source list,
# and the JUCE source tree. Sourced, never run on its own.

OSTREL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OSTREL_CACHE="$OSTREL_ROOT/.cache"
OSTREL_BUILD="${OSTREL_BUILD_DIR:-$OSTREL_ROOT/build}"
OSTREL_JUCE_DIR="$OSTREL_CACHE/juce"
OSTREL_JOBS="$(nproc)"

OSTREL_PACKAGES=(
    build-essential cmake ninja-build pkg-config dpkg-dev patch clang libclang-rt-14-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
    libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev
    libpng-dev libjpeg-dev zlib1g-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils
)

as_root()
{
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ostrel_install_packages()
{
    local missing=()
    for package in "${OSTREL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# The Debian mirror this machine already uses, read from its own apt sources.
ostrel_debian_mirror()
{
    local mirror=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        mirror="$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list.d/*.sources)"
    fi
    if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
        mirror="$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)"
    fi
    if [ -z "$mirror" ]; then
        echo "No Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
        return 1
    fi
    echo "$mirror"
}

# apt options that point at a project-local list of trixie source packages,
# leaving the machine's own apt configuration untouched.
OSTREL_APT_OPTS=()
ostrel_prepare_source_list()
{
    local dir="$OSTREL_CACHE/apt"
    mkdir -p "$dir/lists/partial" "$dir/parts"
    local mirror
    mirror="$(ostrel_debian_mirror)"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > "$dir/sources.list"
    OSTREL_APT_OPTS=(
        -o "Dir::Etc::SourceList=$dir/sources.list"
        -o "Dir::Etc::SourceParts=$dir/parts"
        -o "Dir::State::Lists=$dir/lists"
        -o "APT::Sandbox::User=root"
    )
    if [ -z "$(ls -A "$dir/lists" | grep -v partial || true)" ]; then
        apt-get "${OSTREL_APT_OPTS[@]}" update
    fi
}

# The JUCE that the project's patches (patches/juce) are made for: Debian's source package of
# JUCE 8.0.6, from trixie.
OSTREL_JUCE_VERSION="8.0.6"
OSTREL_JUCE_PACKAGE_VERSION="8.0.6+ds-2"

# The source package's version and the patches (applied in name order), as one line: the unpacked
# tree records what it carries, and a tree that carries anything else is fetched anew.
ostrel_juce_patch_series()
{
    echo "$OSTREL_JUCE_PACKAGE_VERSION" \
        "$( (cd "$OSTREL_ROOT/patches/juce" && sha256sum -- *.patch) | sha256sum | cut -d ' ' -f 1)"
}

ostrel_apply_juce_patches()
{
    local tree="$1" patch
    for patch in "$OSTREL_ROOT"/patches/juce/*.patch; do
        echo "Applying $(basename "$patch")"
        # The patches carry the CRLF line endings of the JUCE files that have them.
        patch -d "$tree" -p1 --forward --batch --no-backup-if-mismatch -s <"$patch" || return 1
    done
    ostrel_juce_patch_series >"$tree/.ostrel-patches"
}

ostrel_fetch_juce()
{
    if [ -f "$OSTREL_JUCE_DIR/CMakeLists.txt" ] &&
        [ "$(cat "$OSTREL_JUCE_DIR/.ostrel-patches" 2>/dev/null)" = "$(ostrel_juce_patch_series)" ]; then
        return 0
    fi
    rm -rf "$OSTREL_JUCE_DIR" "$OSTREL_CACHE/juceaide"
    ostrel_prepare_source_list
    local work="$OSTREL_CACHE/juce-source"
    rm -rf "$work"
    mkdir -p "$work"
    if ! (cd "$work" && apt-get "${OSTREL_APT_OPTS[@]}" source "juce=$OSTREL_JUCE_PACKAGE_VERSION"); then
        echo "Debian's trixie sources have no juce $OSTREL_JUCE_PACKAGE_VERSION, the version the" \
            "patches in patches/juce are made for; they have:" \
            "$(apt-cache "${OSTREL_APT_OPTS[@]}" showsrc juce 2>/dev/null | sed -n 's/^Version: //p')" >&2
        return 1
    fi
    local tree version
    tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'juce-*' | head -n 1)"
    version="$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version 2>/dev/null)"
    if [ "$version" != "$OSTREL_JUCE_PACKAGE_VERSION" ] ||
        ! grep -q "^project(JUCE VERSION $OSTREL_JUCE_VERSION " "$tree/CMakeLists.txt"; then
        echo "Expected JUCE $OSTREL_JUCE_VERSION (Debian's juce $OSTREL_JUCE_PACKAGE_VERSION), got" \
            "'${version:-nothing}' in '${tree:-nothing}'" >&2
        return 1
    fi
    ostrel_apply_juce_patches "$tree" || return 1
    mv "$tree" "$OSTREL_JUCE_DIR"
    rm -rf "$work"
}

# Runs a command with a virtual display of its own (the GUI tests).
ostrel_run_under_display()
{
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

# JUCE builds its helper program, juceaide, while it configures a build folder (about 45 s here).
# All the build folders take one juceaide, built once beside the JUCE tree (a JUCE patch names the
# folder); they are configured one at a time.
OSTREL_JUCEAIDE_OPTION="-DJUCE_TOOLS_BINARY_DIR=$OSTREL_CACHE/juceaide"

ostrel_configure()
{
    cmake -S "$OSTREL_ROOT" -B "$OSTREL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "$OSTREL_JUCEAIDE_OPTION" "$@"
}
