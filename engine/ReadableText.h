#pragma once

#include <juce_core/juce_core.h>

// Guards for text that reaches JUCE's XML and number readers from outside: saved states, and
// what the user types into the gain fields. Each leaves text the readers handle correctly as it
// is, and keeps the readers off the inputs they handle wrongly.
struct ReadableText
{
    // JUCE's XML reader relies on valid UTF-8 (it steps over as many bytes as a lead byte
    // announces, whatever they are, and can run past the end of the text), loops for good on a
    // processing instruction followed by text inside an element, and expands the entities of a
    // document type without limit. True when the text, up to its first zero byte, is valid
    // UTF-8 and holds neither a document type nor a processing instruction after the XML
    // declaration: a state never has either.
    static bool isSafeStateText (const char* text, int numBytes);

    // JUCE's number reader keeps the exponent in an int, which ten digits or more overflow.
    // Such an exponent becomes nine nines, which read the same: as infinite or as zero.
    static juce::String withReadableExponents (const juce::String& text);

private:
    static bool isValidUtf8 (const char* text, int numBytes);
    static bool hasNoInstructionsInside (const char* text, int numBytes);
    static bool hasNoDocumentType (const char* text, int numBytes);
};
