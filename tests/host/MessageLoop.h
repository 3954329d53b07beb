#pragma once

#include <juce_events/juce_events.h>

/** Runs the message loop in short slices until the condition holds or about ten seconds pass. */
template <typename Condition> bool runMessageLoopUntil (Condition condition)
{
    for (auto slice = 0; slice < 200; ++slice)
    {
        if (condition())
            return true;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    return condition();
}
