#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The XML declaration every save begins with, and the whole text a fresh processor saves.
inline const std::string stateDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

inline const std::string freshStateText =
    stateDeclaration +
    "<PARAMETERS><PARAM id=\"input\" value=\"0.0\"/><PARAM id=\"output\" value=\"0.0\"/>"
    "<PARAM id=\"punch\" value=\"0.0\"/><PARAM id=\"release\" value=\"5.0\"/>"
    "<PARAM id=\"speed\" value=\"0.0\"/></PARAMETERS>";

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
