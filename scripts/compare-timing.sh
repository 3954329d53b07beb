#!/usr/bin/env bash
# Usage: scripts/compare-timing.sh [rounds] [OstrelBlockTiming options...]
#
# Times MarloAudioProcessor::processBlock in the Linux build and in the Windows build (under Wine,
# which runs the program's own code natively) on this machine, and compares their outputs. Builds
# OstrelBlockTiming for both (Linux in $OSTREL_BUILD_DIR, default build-timing; Windows in
# $OSTREL_WINDOWS_BUILD_DIR, default build-windows-timing), then runs the two in turn, rounds times
# (default 15), the Linux program first in odd rounds and the Windows one first in even rounds, so
# that a change in the machine's load falls on both. Prints a table: per configuration the median
# over the rounds of each program's median time per frame and their ratio, the shortest times of
# all the runs and their ratio, and whether the output digests of all runs are equal. The raw
# output of every run is kept in $OSTREL_WINDOWS_BUILD_DIR/timing. A benchmark, run by hand:
# never part of the tests.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export OSTREL_BUILD_DIR="${OSTREL_BUILD_DIR:-$root/build-timing}"
export OSTREL_WINDOWS_BUILD_DIR="${OSTREL_WINDOWS_BUILD_DIR:-$root/build-windows-timing}"
source "$root/scripts/common.sh"
source "$root/scripts/windows.sh"

rounds="${1:-15}"
shift || true
timing_options=("$@")

linux_program="$OSTREL_BUILD/bench/OstrelBlockTiming"
windows_program="$OSTREL_WINDOWS_BUILD/bench/OstrelBlockTiming.exe"
results="$OSTREL_WINDOWS_BUILD/timing"

build_linux()
{
    ostrel_configure -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF -DOSTREL_BUILD_TIMING=ON \
        >/dev/null
    cmake --build "$OSTREL_BUILD" --target OstrelBlockTiming -j "$OSTREL_JOBS"
}

build_windows()
{
    ostrel_prepare_windows_build -DOSTREL_BUILD_TIMING=ON >/dev/null
    cmake --build "$OSTREL_WINDOWS_BUILD" --target OstrelBlockTiming -j "$OSTREL_JOBS"
}

# Wine's console output ends its lines with CR LF.
run_linux()
{
    "$linux_program" "${timing_options[@]}" >"$results/linux-$1.txt"
}

run_windows()
{
    ostrel_wine "$windows_program" "${timing_options[@]}" | tr -d '\r' >"$results/windows-$1.txt"
}

# The table, in Markdown, from the runs' outputs: per configuration the median over the runs of
# their medians, and the shortest repetition of all the runs (the least disturbed by other work).
print_table()
{
    awk '
        function median(list,    n, values, i, j, t) {
            n = split(list, values, " ")
            for (i = 2; i <= n; ++i)
                for (j = i; j > 1 && values[j - 1] + 0 > values[j] + 0; --j) {
                    t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
                }
            return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
        }
        FNR == 1 { platform = FILENAME ~ /windows-[0-9]+\.txt$/ ? "windows" : "linux" }
        /^#/ || NF != 4 { next }
        {
            if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 }
            medians[platform, $1] = medians[platform, $1] " " $2
            if (!((platform, $1) in best) || $3 + 0 < best[platform, $1]) best[platform, $1] = $3 + 0
            if ($1 in digest) { if (digest[$1] != $4) differs[$1] = 1 }
            else digest[$1] = $4
        }
        END {
            print "| configuration | Linux ns/frame | Windows ns/frame | Windows / Linux | Linux best | Windows best | best / best | outputs identical |"
            print "|---|---|---|---|---|---|---|---|"
            for (k = 1; k <= count; ++k) {
                c = order[k]
                l = median(medians["linux", c]); w = median(medians["windows", c])
                bl = best["linux", c]; bw = best["windows", c]
                printf "| %s | %.2f | %.2f | %.3f | %.2f | %.2f | %.3f | %s |\n", c, l, w, w / l, \
                    bl, bw, bw / bl, (c in differs) ? "no" : "yes"
            }
        }' "$results"/linux-*.txt "$results"/windows-*.txt
}

# One Wine server for all the Windows runs, started before them: otherwise every run after a
# pause starts the server and Wine's background programs anew, and they compete with the timing.
start_wine_server()
{
    WINEPREFIX="$OSTREL_WINE_PREFIX" wineserver -p
    trap ostrel_stop_wine EXIT
    ostrel_wine "$windows_program" --repetitions=1 --frames=4096 >/dev/null
    sleep 5
}

ostrel_install_packages
ostrel_fetch_juce
build_linux
build_windows

rm -rf "$results"
mkdir -p "$results"
start_wine_server
echo "Load before: $(uptime)"

for ((round = 1; round <= rounds; ++round)); do
    if ((round % 2 == 1)); then
        run_linux "$round"
        run_windows "$round"
    else
        run_windows "$round"
        run_linux "$round"
    fi
    echo "Round $round of $rounds done"
done

echo "Load after: $(uptime)"
head -n 1 "$results/linux-1.txt" "$results/windows-1.txt"
print_table
