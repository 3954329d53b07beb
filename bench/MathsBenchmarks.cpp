#include "MathsBenchmarks.h"

#include "PortableMaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int numArguments = 4096;

std::vector<float> uniformArguments (float low, float high)
{
    std::mt19937 generator (20261212);
    std::uniform_real_distribution<float> distribution (low, high);
    std::vector<float> arguments (numArguments);

    for (auto& argument : arguments)
        argument = distribution (generator);

    return arguments;
}

// Each call's result goes to its own slot, so that the calls are independent of one another as
// they are in the block's loop; the counter is the time per call.
template <typename Function>
void callOverArguments (benchmark::State& state, const std::vector<float>& arguments,
                        Function function)
{
    std::vector<float> results (arguments.size());

    for (auto _ : state)
    {
        for (size_t i = 0; i < arguments.size(); ++i)
            results[i] = function (arguments[i]);

        benchmark::DoNotOptimize (results.data());
        benchmark::ClobberMemory();
    }

    const auto calls =
        static_cast<double> (state.iterations()) * static_cast<double> (arguments.size());
    state.counters["ns_per_call"] =
        benchmark::Counter (calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The exponents D of the gain law: from 0 up, most of them small.
const std::vector<float>& exponents()
{
    static const auto arguments = uniformArguments (0.0f, 8.0f);
    return arguments;
}

// The follower's -1 / samples for times from 5 to 300 ms at 44.1 kHz.
const std::vector<float>& followerArguments()
{
    static const auto arguments =
        uniformArguments (-1.0f / (0.005f * 44100.0f), -1.0f / (0.3f * 44100.0f));
    return arguments;
}

// dB * 0.05 for gains of -24 to 24 dB.
const std::vector<float>& decibelArguments()
{
    static const auto arguments = uniformArguments (-1.2f, 1.2f);
    return arguments;
}

// maths/<name>/library and maths/<name>/portable over the same arguments. The functions stay
// lambdas, so that each call can be inlined into the timed loop.
template <typename Arguments, typename Library, typename Portable>
void registerPair (const std::string& name, Arguments arguments, Library library, Portable portable)
{
    benchmark::RegisterBenchmark (("maths/" + name + "/library").c_str(),
                                  [=] (benchmark::State& state)
                                  { callOverArguments (state, arguments(), library); });
    benchmark::RegisterBenchmark (("maths/" + name + "/portable").c_str(),
                                  [=] (benchmark::State& state)
                                  { callOverArguments (state, arguments(), portable); });
}
} // namespace

void registerMathsBenchmarks()
{
    registerPair (
        "exp2", exponents, [] (float x) { return std::exp2 (x); },
        [] (float x) { return PortableMaths::exp2 (x); });
    registerPair (
        "exp", followerArguments, [] (float x) { return std::exp (x); },
        [] (float x) { return PortableMaths::exp (x); });
    registerPair (
        "powerOfTen", decibelArguments, [] (float x) { return std::pow (10.0f, x); },
        [] (float x) { return PortableMaths::powerOfTen (x); });
}
