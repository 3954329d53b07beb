#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's own state chunk, taken out of the block that a hosted VST3 instance saves.

    JUCE's VST3 hosting saves an XML document holding the component's chunk as base64; the chunk
    itself is the plug-in's binary XML block followed by the VST3 wrapper's private trailer.
*/
class ComponentState
{
public:
    explicit ComponentState (juce::AudioPluginInstance& instance);

    const juce::MemoryBlock& getBytes() const noexcept { return bytes; }

    bool startsWithMagic() const;

    /** The text length written into bytes 4 to 7, little-endian. */
    juce::uint32 getTextLength() const;

    /** The XML text that the length field announces. */
    juce::String getText() const;

    /** The byte right behind the announced text, or -1 when the chunk ends before it. */
    int getByteAfterText() const;

    bool endsWith (const juce::String& ascii) const;

    std::unique_ptr<juce::XmlElement> parseText() const;

private:
    static juce::MemoryBlock extractComponentChunk (const juce::MemoryBlock& hostedState);

    juce::MemoryBlock bytes;
};
