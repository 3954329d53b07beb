/*
 * Extends the console reporter to gather per-frame times and in-turns ratios as runs arrive, keyed
 * by configuration and column. After the normal output it prints them as a Markdown table.
 * ReportRuns files each counter under the part of the run's name before the first slash. record
 * keeps a median aggregate, or else each single repetition. Finalize prints the table only once
 * the base class has finished.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <tuple>

namespace
{
// "processBlock/stereo/512/drums" splits into "processBlock" and "stereo/512/drums".
bool splitName (const std::string& name, std::string& kind, std::string& config)
{
    const auto slash = name.find ('/');

    if (slash == std::string::npos)
        return false;

    kind = name.substr (0, slash);
    config = name.substr (slash + 1);
    return true;
}

// Sorts "stereo/512/drums" by material, then channels, then block size.
std::tuple<std::string, int, int> orderOf (const std::string& config)
{
    std::istringstream parts (config);
    std::string channels, blockSize, signal;
    std::getline (parts, channels, '/');
    std::getline (parts, blockSize, '/');
    std::getline (parts, signal, '/');
    // Any channel text other than "mono" counts as stereo. The block size compares as a number, so
    // 64 sorts before 512 and 4096.
    return {signal, channels == "mono" ? 1 : 2, std::atoi (blockSize.c_str())};
}

std::string formatted (double value, const char* format)
{
    // A negative value marks a missing cell, since valueOf and the separate ratio return -1 for
    // those.
    if (value < 0.0)
        return "-";

    char text[32];
    std::snprintf (text, sizeof (text), format, value);
    return text;
}
} // namespace

double RatioReporter::Values::value() const
{
    // A reported median aggregate wins. Otherwise this takes the median of the single repetitions:
    // 3, 1, 2, 4 sort to 1, 2, 3, 4 and give 2.5.
    if (median >= 0.0 || repetitions.empty())
        return median;

    auto sorted = repetitions;
    std::sort (sorted.begin(), sorted.end());
    const auto middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : 0.5 * (sorted[middle - 1] + sorted[middle]);
}

void RatioReporter::record (const Run& run, const std::string& config, const std::string& column,
                            double value)
{
    auto& values = table[config][column];

    if (run.run_type == Run::RT_Aggregate)
    {
        // Other aggregates, such as mean or stddev, are dropped.
        if (run.aggregate_name == "median")
            values.median = value;
    }
    else
    {
        values.repetitions.push_back (value);
    }
}

void RatioReporter::ReportRuns (const std::vector<Run>& runs)
{
    for (const auto& run : runs)
    {
        std::string kind, config;

        // Failed runs and names without a slash stay out of the table but still reach the console
        // output below.
        if (run.error_occurred || !splitName (run.run_name.function_name, kind, config))
            continue;

        for (const auto& [name, counter] : run.counters)
        {
            // ns_per_frame goes to the column named after the runner kind; the in-turns counters
            // go to columns named after themselves.
            if (name == "ns_per_frame")
                record (run, config, kind, counter.value * 1.0e9); // the counter holds seconds
            else if (kind == "inTurns")
                record (run, config, name, counter.value);
        }
    }

    ConsoleReporter::ReportRuns (runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    printTable();
}

double RatioReporter::valueOf (const std::string& config, const std::string& column) const
{
    const auto row = table.find (config);

    if (row == table.end())
        return -1.0;

    const auto cell = row->second.find (column);
    return cell == row->second.end() ? -1.0 : cell->second.value();
}

void RatioReporter::printTable()
{
    if (table.empty())
        return;

    std::vector<std::string> configs;

    for (const auto& row : table)
        configs.push_back (row.first);

    std::sort (configs.begin(), configs.end(),
               [] (const auto& a, const auto& b) { return orderOf (a) < orderOf (b); });

    auto& out = GetOutputStream();
    out << "\nns per frame (CPU time) and ratios to the fused loop, medians\n\n"
        << "| configuration | fused | processBlock | literal | processBlock / fused | "
           "processBlock / fused, in turns | literal / fused, in turns |\n"
        << "|---|---|---|---|---|---|---|\n";

    for (const auto& config : configs)
    {
        const auto fused = valueOf (config, "fused");
        const auto processBlock = valueOf (config, "processBlock");
        // A ratio is formed only when both times are present and positive; otherwise the cell
        // shows a dash.
        const auto separateRatio = fused > 0.0 && processBlock > 0.0 ? processBlock / fused : -1.0;

        out << "| " << config << " | " << formatted (fused, "%.2f") << " | "
            << formatted (processBlock, "%.2f") << " | "
            << formatted (valueOf (config, "literal"), "%.2f") << " | "
            << formatted (separateRatio, "%.3f") << " | "
            << formatted (valueOf (config, "processBlock_per_fused"), "%.3f") << " | "
            << formatted (valueOf (config, "literal_per_fused"), "%.3f") << " |\n";
    }

    out << std::flush;
}
