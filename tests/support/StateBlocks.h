#pragma once

#include <juce_core/juce_core.h>

#include <string>

// A saved-state block around a text given as bytes (which need not be valid UTF-8): "VC2!", the
// text's length as 32-bit little-endian, the text, then the zero bytes that end it.
inline juce::MemoryBlock stateBlock (const std::string& text, int terminatorBytes = 1)
{
    juce::MemoryBlock block;
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()));
    block.append ("VC2!", 4);
    block.append (&length, 4);
    block.append (text.data(), text.size());

    for (int i = 0; i < terminatorBytes; ++i)
        block.append ("", 1);

    return block;
}
