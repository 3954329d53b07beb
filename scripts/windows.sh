# The Windows x64 build of Ostrel, cross-compiled with Debian's MinGW-w64 and checked under Wine.
# Sourced after common.sh (defines functions only, and adds the Windows packages to the list that
# ostrel_install_packages installs).

OSTREL_PACKAGES+=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev binutils-mingw-w64-x86-64
    wine64 wine zip
)
