#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, followed by a table per processing configuration: the time per frame of
// the fused loop, processBlock and the literal version (each measured on its own), and their
// ratios, both from those separate runs and from the runs that take turns. Each value is the
// median over the repetitions (or the single value without repetitions).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns (const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Values
    {
        std::vector<double> repetitions;
        double median = -1.0;

        double value() const;
    };

    void record (const Run& run, const std::string& config, const std::string& column,
                 double value);
    double valueOf (const std::string& config, const std::string& column) const;
    void printTable();

    std::map<std::string, std::map<std::string, Values>> table; // config, then column
};
