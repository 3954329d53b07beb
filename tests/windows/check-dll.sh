#!/usr/bin/env bash
# Usage: check-dll.sh <objdump> <module>
#
# Checks the Windows plug-in module as a host sees it before loading it: it exports the VST3
# module entry points (GetPluginFactory, InitDll, ExitDll), and every DLL it imports is one that
# ships with Windows, so the runtime (libgcc, libstdc++, winpthread) and zlib are linked in.

set -u

if [ "$#" -ne 2 ]; then
    echo "Usage: $0 <objdump> <module>" >&2
    exit 2
fi

objdump="$1"
module="$2"

if [ ! -f "$module" ]; then
    echo "FAIL: no module at $module" >&2
    exit 1
fi

if ! dump="$("$objdump" -p "$module" 2>&1)"; then
    echo "$dump"
    echo "FAIL: $objdump could not read $module"
    exit 1
fi

systemDlls="advapi32 comctl32 comdlg32 d2d1 d3d11 dbghelp dcomp dwmapi dwrite dxgi gdi32 imm32
            kernel32 msvcrt ole32 oleaut32 sapi shell32 shlwapi user32 version wininet winmm ws2_32
            opengl32 glu32 winspool uxtheme crypt32 bcrypt"

problems=()

# The export table lists each name as "[ordinal] name" under "[Ordinal/Name Pointer] Table".
exports="$(awk '/\[Ordinal\/Name Pointer\] Table/ { inTable = 1; next }
                inTable && /^[ \t]*\[ *[0-9]+\] / { print $NF; next }
                inTable && NF == 0 { inTable = 0 }' <<<"$dump")"

for entry in GetPluginFactory InitDll ExitDll; do
    grep -qx "$entry" <<<"$exports" || problems+=("does not export $entry")
done

imports="$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr -d '\r')"

if [ -z "$imports" ]; then
    problems+=("imports no DLL at all: not a module objdump can read?")
fi

while IFS= read -r dll; do
    [ -n "$dll" ] || continue
    base="$(tr '[:upper:]' '[:lower:]' <<<"${dll%.*}")"
    grep -qw -- "$base" <<<"$systemDlls" || problems+=("imports $dll, which is not a Windows system DLL")
done <<<"$imports"

if [ "${#problems[@]}" -gt 0 ]; then
    echo "Exports: $(tr '\n' ' ' <<<"$exports")"
    echo "Imports: $(tr '\n' ' ' <<<"$imports")"
    echo "Problems:"
    printf '  - %s\n' "${problems[@]}"
    echo "FAIL: $module"
    exit 1
fi

echo "PASS: $module exports GetPluginFactory, InitDll and ExitDll and imports only system DLLs:" \
    $(tr '\n' ' ' <<<"$imports")
