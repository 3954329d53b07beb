#!/usr/bin/env bash
# Usage: run-under-wine.sh <wine prefix> <program.exe> [arguments...]
#
# Runs a Windows program of the build under Wine in the given prefix: the launcher of every Windows
# test program (CTest's, through CMake's cross-compiling emulator), of the Windows validator, and of
# JUCE's manifest helper in the build. Arguments that name existing files or folders by absolute
# Unix path are handed over as Windows paths (Wine's Z: drive), as a Windows host would name them.
# The program's exit status is passed on; a program ended by a signal is reported as such and the
# status is 128 plus the signal's number.
#
# What Wine starts beside the program (its server, wineboot, services, the desktop process) keeps
# the program's standard error and can outlive the program by many seconds, so a caller waiting
# for the end of that stream (CTest does) would wait for them too. The program's standard output
# goes to the caller as usual; its standard error, where Wine also writes its own error messages,
# goes to a file that is printed after the program ends, if it failed.

set -u

if [ "$#" -lt 2 ]; then
    echo "Usage: $0 <wine prefix> <program.exe> [arguments...]" >&2
    exit 2
fi

export WINEPREFIX="$1"
program="$2"
shift 2

# Wine's error messages on, its other debug channels off.
export WINEDEBUG="-all,err+all"

# Under Wine, JUCE's Direct2D renderer draws through Mesa's OpenGL. Mesa's shader disk cache works
# on a thread of the lowest priority, which the process's exit waits for; on a busy machine that
# thread may not get the processor within the half second the Wine server grants a process between
# closing its connection and leaving, and the server then kills the process (SIGKILL) although it
# has finished. Without the disk cache there is no such thread.
export MESA_SHADER_CACHE_DISABLE=true

# One Wine server for all the programs of a run, detached from every program's output: it stays 30
# seconds after the last program ends, so the programs of a run share one session (services and
# desktop) instead of starting a new one after every pause. When a server is running already this
# returns at once.
wineserver -p30 </dev/null >/dev/null 2>&1

errors="$(mktemp "${TMPDIR:-/tmp}/run-under-wine.XXXXXX")"
trap 'rm -f "$errors"' EXIT

arguments=()
for argument in "$@"; do
    if [ "${argument#/}" != "$argument" ] && [ -e "$argument" ]; then
        argument="Z:$(tr '/' '\\' <<<"$argument")"
    fi
    arguments+=("$argument")
done

wine "$program" "${arguments[@]}" 2>"$errors"
status=$?

if [ "$status" -ne 0 ]; then
    if [ "$status" -gt 128 ]; then
        echo "run-under-wine: $(basename "$program") ended by signal $((status - 128))" \
            "($(kill -l "$((status - 128))" 2>/dev/null || echo unknown))"
    else
        echo "run-under-wine: $(basename "$program") ended with status $status"
    fi
    if [ -s "$errors" ]; then
        echo "run-under-wine: its standard error, with Wine's messages:"
        cat "$errors"
    fi
fi

exit "$status"
