#pragma once

#include <cstdio>
#include <cstdlib>

// Under Wine, tests/windows/run-under-wine.sh names a file in OSTREL_MAIN_REACHED_FILE. Creating
// it first thing in main tells the launcher that the program started: a launch that fails before
// that (inside Wine) ran no test and may be tried again; one that got this far never is. Nothing
// happens where the variable is not set.
inline void markMainReached()
{
    if (const auto* path = std::getenv ("OSTREL_MAIN_REACHED_FILE"))
        if (auto* file = std::fopen (path, "w"))
            std::fclose (file);
}
