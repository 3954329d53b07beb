#pragma once

// The one check that a saved state passes before JUCE's readers see it.
//
// JUCE's XML reader recurses once per nesting level, trusts the lengths that UTF-8 lead bytes
// announce, loops for good on a processing instruction followed by text inside an element,
// expands the entities of a document type without limit and reads past cut character references;
// its number reader keeps an exponent in an int. A state as the plug-in writes it is two levels
// deep and about 230 bytes of ASCII.
//
// The gate reads the text once, front to back, and admits it only when it stays well inside fixed
// bounds and is made of plain XML: an optional XML declaration, then one root element with
// attributes, child elements, text, comments and CDATA sections, the five predefined entities and
// numeric character references to real characters. Everything it admits is valid UTF-8, holds no
// document type and no other processing instruction, and no number exponent of more than nine
// significant digits. The order of attributes, white space and other attributes or elements are
// free, as a hand-edited or older project may have them.
class StateTextGate
{
public:
    static constexpr int maxTextBytes = 4 << 20;
    static constexpr int maxDepth = 16;
    static constexpr int maxElements = 1024;
    static constexpr int maxAttributesPerElement = 32;
    static constexpr int maxExponentDigits = 9;

    // True when the block's text, as JUCE's binary XML reader takes it (magic, length, then the
    // text up to that length, the block's end or its first zero byte), may be handed on.
    static bool admitsBlock (const void* data, int sizeInBytes);

    // The same for a text of numBytes bytes, which ends early at a zero byte.
    static bool admitsText (const char* text, int numBytes);
};
