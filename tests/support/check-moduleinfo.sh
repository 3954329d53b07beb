#!/usr/bin/env bash
# Usage: check-moduleinfo.sh <bundle> <expected moduleinfo.json>
#
# Checks the moduleinfo.json in a VST3 bundle, which hosts read to list the plug-in without
# loading it: the module's name, version, factory and classes must be exactly the expected ones
# (line endings aside: the Windows bundle's file has CR LF).

set -u

if [ "$#" -ne 2 ]; then
    echo "Usage: $0 <bundle> <expected moduleinfo.json>" >&2
    exit 2
fi

actual="$1/Contents/Resources/moduleinfo.json"

if [ ! -f "$actual" ]; then
    echo "FAIL: no moduleinfo.json in $1 (build the Ostrel_VST3 target first)" >&2
    exit 1
fi

if ! diff -u "$2" <(tr -d '\r' <"$actual"); then
    echo "FAIL: $actual differs from $2" >&2
    exit 1
fi

echo "moduleinfo.json as expected: $actual"
