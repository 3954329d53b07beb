#!/usr/bin/env bash
# Usage: run-under-wine.sh <wine prefix> <program.exe> [arguments...]
#
# Runs a Windows program under Wine in the given prefix, quietly. Arguments that name existing
# files or folders by absolute Unix path are handed over as Windows paths (Wine's Z: drive), as a
# Windows host would name them; the program's exit status is passed on.

set -u

if [ "$#" -lt 2 ]; then
    echo "Usage: $0 <wine prefix> <program.exe> [arguments...]" >&2
    exit 2
fi

export WINEPREFIX="$1"
export WINEDEBUG=-all
program="$2"
shift 2

arguments=()
for argument in "$@"; do
    if [ "${argument#/}" != "$argument" ] && [ -e "$argument" ]; then
        argument="Z:$(tr '/' '\\' <<<"$argument")"
    fi
    arguments+=("$argument")
done

wine "$program" "${arguments[@]}"
