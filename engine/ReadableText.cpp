/*
 * State text is cut at its first zero byte and must pass three scans in turn, any one rejecting
 * it; number text gets over-long exponents rewritten in a byte copy.
 */
#include "ReadableText.h"

#include <algorithm>
#include <string>

bool ReadableText::isSafeStateText (const char* text, int numBytes)
{
    auto length = 0;

    // Text without a zero byte is scanned over all numBytes.
    while (length < numBytes && text[length] != 0)
        ++length;

    return isValidUtf8 (text, length) && hasNoInstructionsInside (text, length) &&
           hasNoDocumentType (text, length);
}

bool ReadableText::isValidUtf8 (const char* text, int numBytes)
{
    // JUCE's own check of the code points does not look at the continuation bytes.
    for (int i = 0; i < numBytes; ++i)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        // A lead of 0xe2, for example, announces two continuation bytes, each of which must match
        // 10xxxxxx and lie before numBytes.
        const auto continuations = lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : (lead >= 0xc0 ? 1 : 0));

        for (int k = 0; k < continuations; ++k)
            if (++i >= numBytes || (static_cast<unsigned char> (text[i]) & 0xc0) != 0x80)
                return false;
    }

    return juce::CharPointer_UTF8::isValidString (text, numBytes);
}

bool ReadableText::hasNoInstructionsInside (const char* text, int numBytes)
{
    auto declaration = 0;

    while (declaration < numBytes && text[declaration] != '<')
        ++declaration;

    // Scanning starts after the first '<', so the declaration's own '<?' passes and any later '<?'
    // rejects the text.
    for (int i = declaration + 1; i + 1 < numBytes; ++i)
        if (text[i] == '<' && text[i + 1] == '?')
            return false;

    return true;
}

bool ReadableText::hasNoDocumentType (const char* text, int numBytes)
{
    static constexpr char markup[] = "<!DOCTYPE";
    const auto* end = text + numBytes;
    return std::search (text, end, markup, markup + sizeof (markup) - 1) == end;
}

juce::String ReadableText::withReadableExponents (const juce::String& text)
{
    auto bytes = text.toStdString();

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != 'e' && bytes[i] != 'E')
            continue;

        auto first = i + 1;

        if (first < bytes.size() && (bytes[first] == '+' || bytes[first] == '-'))
            ++first;

        // Leading zeros are skipped, so many zeros before a short exponent leave it untouched.
        while (first < bytes.size() && bytes[first] == '0')
            ++first;

        auto end = first;

        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;

        // For example, 1e0000000012345 stays as it is, while 1e12345678901 becomes 1e999999999.
        if (end - first > 9)
            bytes.replace (first, end - first, "999999999");
    }

    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}
