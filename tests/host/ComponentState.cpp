/*
 * Takes the plug-in's own chunk out of the state block that a hosted instance saves, and reads its
 * header. The header is a four-byte magic, then a little-endian text length in bytes 4 to 7, then
 * that many bytes of text. The constructor extracts the chunk once into bytes. Every reader after
 * that works only on bytes and checks that the chunk is long enough before reading. On a short
 * chunk it returns 0, a shortened or empty text, -1 or false, and never reads past the end.
 */
#include "ComponentState.h"

namespace
{
// Four magic bytes plus the four-byte length field, so the text starts at offset 8.
constexpr size_t headerSize = 8;
}

ComponentState::ComponentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostedState;
    instance.getStateInformation (hostedState);
    bytes = extractComponentChunk (hostedState);
}

bool ComponentState::startsWithMagic() const
{
    return bytes.getSize() >= 4 && std::memcmp (bytes.getData(), "VC2!", 4) == 0;
}

juce::uint32 ComponentState::getTextLength() const
{
    if (bytes.getSize() < headerSize)
        return 0;

    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4);
}

juce::String ComponentState::getText() const
{
    const auto available = bytes.getSize() > headerSize ? bytes.getSize() - headerSize : 0;
    // The text is clipped to what the chunk actually holds. For example, a length field of 100
    // with only 40 bytes after the header yields those 40 bytes.
    const auto length = juce::jmin ((size_t) getTextLength(), available);
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + headerSize,
                                   (int) length);
}

int ComponentState::getByteAfterText() const
{
    const auto position = headerSize + (size_t) getTextLength();

    if (position >= bytes.getSize())
        return -1;

    return (int) static_cast<const juce::uint8*> (bytes.getData())[position];
}

bool ComponentState::endsWith (const juce::String& ascii) const
{
    const auto length = (size_t) ascii.length();

    if (bytes.getSize() < length)
        return false;

    const auto* tail = static_cast<const char*> (bytes.getData()) + bytes.getSize() - length;
    return std::memcmp (tail, ascii.toRawUTF8(), length) == 0;
}

std::unique_ptr<juce::XmlElement> ComponentState::parseText() const
{
    return juce::parseXML (getText());
}

juce::MemoryBlock ComponentState::extractComponentChunk (const juce::MemoryBlock& hostedState)
{
    juce::MemoryBlock chunk;

    // If the block does not parse or has no IComponent child, the chunk stays empty, and every
    // reader then sees a zero-size block.
    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(),
                                                            (int) hostedState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());

    return chunk;
}
