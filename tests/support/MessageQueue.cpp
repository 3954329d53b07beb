/*
 * Drains JUCE's message queue on the calling thread, stopping after 1000 messages.
 */
#include "MessageQueue.h"

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void dispatchPendingMessages()
{
    // Passing true makes it return false on an empty queue instead of waiting.
    for (int i = 0; i < 1000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
