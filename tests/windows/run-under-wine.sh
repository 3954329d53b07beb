#!/usr/bin/env bash
# Usage: run-under-wine.sh [--windows-paths] <wine prefix> <program.exe> [arguments...]
#
# Runs a Windows program of the build under Wine in the given prefix: the launcher of every Windows
# test program (CTest's, through CMake's cross-compiling emulator), of the Windows validator, and of
# JUCE's manifest helper in the build. With --windows-paths, arguments that name existing files or
# folders by absolute Unix path are handed over as Windows paths (Wine's Z: drive), as a Windows
# host would name them; otherwise the arguments go as they are (Wine takes an absolute Unix path as
# one on the current drive, which maps the root: the manifest helper takes a module's name from
# the part of its path after the last '/'). The program's exit status is passed on; a program
# ended by a signal ends this script with 128 plus the signal's number, as the shell reports it.
#
# What Wine starts beside the program (its server, wineboot, services, the desktop process) keeps
# the program's standard error and can outlive the program by many seconds, so a caller waiting
# for the end of that stream (CTest does) would wait for them too. The program's standard output
# goes to the caller as usual; its standard error, where Wine also writes its own error messages,
# goes to a file that is printed after the program ends, if it failed.
#
# A launch that fails before the program's main begins ran nothing of the program's: Wine failed
# to start it. Such a launch is tried again, at most twice, and each retry is written into the
# output and appended to wine-launch-retries.log beside the prefix. A launch counts as one only
# when it failed, printed nothing, and did not create the file that the test programs' main
# creates first thing (tests/support/MainReached.h); a program that reached its main is never run
# again, whatever its end.

set -u

windowsPaths=no
if [ "${1:-}" = "--windows-paths" ]; then
    windowsPaths=yes
    shift
fi

if [ "$#" -lt 2 ]; then
    echo "Usage: $0 [--windows-paths] <wine prefix> <program.exe> [arguments...]" >&2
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

work="$(mktemp -d "${TMPDIR:-/tmp}/run-under-wine.XXXXXX")"
trap 'rm -rf "$work"' EXIT
errors="$work/errors"
output="$work/output"
mainReached="$work/main-reached"
retryLog="$(dirname "$WINEPREFIX")/wine-launch-retries.log"

windowsPath()
{
    echo "Z:$(tr '/' '\\' <<<"$1")"
}

arguments=()
for argument in "$@"; do
    if [ "$windowsPaths" = yes ] && [ "${argument#/}" != "$argument" ] && [ -e "$argument" ]; then
        argument="$(windowsPath "$argument")"
    fi
    arguments+=("$argument")
done

# The shell reports a process that a signal ended as 128 plus the signal's number.
describeEnd()
{
    if [ "$1" -gt 128 ] && [ "$1" -lt 160 ]; then
        echo "ended with status $1 (or by signal $(($1 - 128)), SIG$(kill -l "$(($1 - 128))"))"
    else
        echo "ended with status $1"
    fi
}

maxLaunches=3
for ((launch = 1; ; ++launch)); do
    rm -f "$mainReached"
    OSTREL_MAIN_REACHED_FILE="$(windowsPath "$mainReached")" \
        wine "$program" "${arguments[@]}" 2>"$errors" | tee "$output"
    status="${PIPESTATUS[0]}"

    if [ "$status" -eq 0 ] || [ -e "$mainReached" ] || [ -s "$output" ] ||
        [ "$launch" -eq "$maxLaunches" ]; then
        break
    fi

    {
        echo "run-under-wine: $(date '+%F %T') $(basename "$program") ${arguments[*]}"
        echo "run-under-wine: launch $launch of $maxLaunches $(describeEnd "$status") before the" \
            "program's main began; launching it again. Its standard error, with Wine's messages:"
        cat "$errors"
    } | tee -a "$retryLog"
done

if [ "$status" -ne 0 ]; then
    echo "run-under-wine: $(basename "$program") $(describeEnd "$status")"
    if [ -s "$errors" ]; then
        echo "run-under-wine: its standard error, with Wine's messages:"
        cat "$errors"
    fi
fi

exit "$status"
