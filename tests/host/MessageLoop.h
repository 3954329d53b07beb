#pragma once

#include <juce_events/juce_events.h>

/** Runs the message loop in short slices until the condition holds or about a minute passes: a
    window that a busy machine shows late still counts, one that never shows fails the test. */
template <typename Condition> bool runMessageLoopUntil (Condition condition)
{
    for (auto slice = 0; slice < 1200; ++slice)
    {
        if (condition())
            return true;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    return condition();
}
