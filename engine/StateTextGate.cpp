/*
 * Decides whether a saved state's text may go on to JUCE's readers, in one forward pass that never
 * backs up. admitsBlock unpacks the binary wrapper (four magic bytes, a little-endian length, then
 * the text) and hands the text to admitsText, which caps the scanned size and runs a Scanner. The
 * Scanner's steps (declaration, startTag, attribute, reference, markupInContent, endTag) call one
 * another and share one position, the nesting depth, an element count and the stack of open names.
 * An ExponentWatch follows the characters of each attribute value. Any step that returns false
 * ends the whole scan with a refusal.
 */
#include "StateTextGate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Returned in place of a code point; no real character is negative, so it cannot be mistaken for
// one.
constexpr std::int32_t malformed = -1;

bool isWhiteSpace (unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters JUCE's reader takes into element and attribute names, ASCII only.
bool isNameCharacter (unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

// The value of one digit, or -1 for anything else, so a reference's digit loop stops at the first
// non-digit; 'b' gives 11 only when hexadecimal is true.
int digitValue (unsigned char c, bool hexadecimal)
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

// Zero, surrogates (U+D800 to U+DFFF) and anything above U+10FFFF are refused, both for decoded
// UTF-8 and for numeric references.
bool isCharacter (std::uint32_t codePoint)
{
    return codePoint != 0 && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
}

// Follows the characters of one attribute value, as the XML reader hands them on, and tells
// when a number exponent in it (an e or E, an optional sign, digits) has more significant digits
// than JUCE's number reader can count.
class ExponentWatch
{
public:
    // The state advances only along e, an optional sign, then digits; any other character drops it
    // back to none. Leading zeros of an exponent are not counted: in 1.5e-0012 the zeros are
    // skipped and 1, 2 make two digits, while e1234567890 reaches ten digits and is refused.
    bool admits (std::int32_t character)
    {
        if (character == 'e' || character == 'E')
        {
            state = State::afterMark;
            significantDigits = 0;
        }
        else if ((character == '+' || character == '-') && state == State::afterMark)
        {
            state = State::afterSign;
        }
        else if (character >= '0' && character <= '9' && state != State::none)
        {
            state = State::inDigits;

            if (significantDigits > 0 || character != '0')
                ++significantDigits;
        }
        else
        {
            state = State::none;
        }

        // The count survives the end of an exponent, but the first digit over the limit already
        // refuses the value.
        return significantDigits <= StateTextGate::maxExponentDigits;
    }

private:
    enum class State
    {
        none,
        afterMark,
        afterSign,
        inDigits
    };

    State state = State::none;
    int significantDigits = 0;
};

// One pass over a state's text; every byte is looked at once. A zero byte ends the text, as it
// ends JUCE's reading of it.
class Scanner
{
public:
    Scanner (const unsigned char* textToScan, int numBytes)
        : text (textToScan)
        , end (numBytes)
    {
    }

    // Leading white space and comments, an optional declaration, more of both, then a root element
    // that must open with '<' and a name character, which shuts out a document type or any other
    // processing instruction.
    bool admitsDocument()
    {
        if (!skipWhiteSpaceAndComments())
            return false;

        if (startsWith ("<?xml") && !declaration())
            return false;

        return skipWhiteSpaceAndComments() && peek() == '<' && isNameCharacter (peek (1)) &&
               rootElement() && restIsValidUtf8();
    }

    int getPosition() const { return position; }

private:
    struct Name
    {
        int start = 0;
        int length = 0;
    };

    unsigned char peek (int ahead = 0) const
    {
        const auto at = position + ahead;
        return at < end ? text[at] : 0;
    }

    bool atEnd() const { return peek() == 0; }

    bool startsWith (const char* literal) const
    {
        for (int i = 0; literal[i] != 0; ++i)
            if (peek (i) != static_cast<unsigned char> (literal[i]))
                return false;

        return true;
    }

    // Steps over one character in its UTF-8 form and returns its code point, or malformed for
    // a form that is overlong, cut, a surrogate or beyond U+10FFFF.
    std::int32_t nextCharacter()
    {
        const auto lead = peek();

        if (lead < 0x80)
        {
            ++position;
            return lead;
        }

        int length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;

        // The lead bits fix the length and the smallest code point that length may carry. C3 A9
        // gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is accepted; C0 80 gives 0, below
        // 0x80, so it is overlong. A stray continuation byte, or F8 and above, is malformed.
        if ((lead & 0xe0) == 0xc0)
            length = 2, codePoint = lead & 0x1fu, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            length = 3, codePoint = lead & 0x0fu, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
        else
            return malformed;

        for (int i = 1; i < length; ++i)
        {
            const auto continuation = peek (i);

            if ((continuation & 0xc0) != 0x80)
                return malformed;

            codePoint = (codePoint << 6) | (continuation & 0x3fu);
        }

        if (codePoint < smallest || !isCharacter (codePoint))
            return malformed;

        position += length;
        return static_cast<std::int32_t> (codePoint);
    }

    bool skipWhiteSpace()
    {
        const auto start = position;

        while (isWhiteSpace (peek()))
            ++position;

        return position > start;
    }

    // Steps over well-formed characters up to and past the terminator.
    bool skipPast (const char* terminator)
    {
        // Each step takes a whole character, so malformed UTF-8 inside a comment or CDATA section
        // is refused even though its content is otherwise ignored.
        while (!startsWith (terminator))
            if (atEnd() || nextCharacter() == malformed)
                return false;

        position += static_cast<int> (std::strlen (terminator));
        return true;
    }

    bool skipWhiteSpaceAndComments()
    {
        for (;;)
        {
            skipWhiteSpace();

            if (!startsWith ("<!--"))
                return true;

            if (!skipPast ("-->"))
                return false;
        }
    }

    bool declaration()
    {
        position += 5;
        return (isWhiteSpace (peek()) || peek() == '?') && skipPast ("?>");
    }

    Name readName()
    {
        const auto start = position;

        while (isNameCharacter (peek()))
            ++position;

        return {start, position - start};
    }

    // A reference after its '&': the character it stands for, or malformed. Only the five
    // predefined entities and numeric references to real characters are taken.
    std::int32_t reference()
    {
        ++position;

        if (peek() == '#')
        {
            ++position;
            const auto hexadecimal = peek() == 'x' || peek() == 'X';

            if (hexadecimal)
                ++position;

            // These are enough digits for U+10FFFF in either base, and the cap keeps codePoint far
            // from overflowing. Leading zeros count too, so &#00000065; is refused.
            const auto mostDigits = hexadecimal ? 6 : 7;
            std::uint32_t codePoint = 0;
            auto digits = 0;

            for (auto digit = digitValue (peek(), hexadecimal); digit >= 0;
                 digit = digitValue (peek(), hexadecimal))
            {
                if (++digits > mostDigits)
                    return malformed;

                codePoint =
                    codePoint * (hexadecimal ? 16u : 10u) + static_cast<std::uint32_t> (digit);
                ++position;
            }

            // A reference needs at least one digit, a closing ';' and a real character. &#x41;
            // gives 65, while &#;, &#65 without ';', and &#0; are malformed.
            if (digits == 0 || peek() != ';' || !isCharacter (codePoint))
                return malformed;

            ++position;
            return static_cast<std::int32_t> (codePoint);
        }

        static constexpr struct
        {
            const char* name;
            char character;
        } predefined[]{{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

        for (const auto& entity : predefined)
        {
            if (startsWith (entity.name))
            {
                position += static_cast<int> (std::strlen (entity.name));
                return entity.character;
            }
        }

        return malformed;
    }

    bool attribute()
    {
        if (readName().length == 0)
            return false;

        skipWhiteSpace();

        if (peek() != '=')
            return false;

        ++position;
        skipWhiteSpace();
        const auto quote = peek();

        if (quote != '"' && quote != '\'')
            return false;

        ++position;
        ExponentWatch exponent;

        while (peek() != quote)
        {
            if (atEnd())
                return false;

            const auto character = peek() == '&' ? reference() : nextCharacter();

            if (character == malformed || !exponent.admits (character))
                return false;
        }

        ++position;
        return true;
    }

    // After the '<' of an element: its name and attributes, then either its end ("/>") or the
    // start of its content, which opens a level.
    bool startTag()
    {
        // The count is raised on entry, so the 1025th start tag anywhere is refused, whether or
        // not it closes itself.
        if (++elements > StateTextGate::maxElements)
            return false;

        ++position;
        const auto name = readName();

        if (name.length == 0)
            return false;

        for (auto attributes = 0;; ++attributes)
        {
            // Each attribute must follow white space, so <a x="1"y="2"> is refused. The 33rd
            // attribute is refused before it is read.
            const auto spaced = skipWhiteSpace();

            if (startsWith ("/>"))
            {
                position += 2;
                return true;
            }

            if (peek() == '>')
            {
                ++position;

                // A seventeenth nested open element is refused, which also keeps openNames within
                // its slots.
                if (depth == StateTextGate::maxDepth)
                    return false;

                openNames[depth++] = name;
                return true;
            }

            if (!spaced || attributes == StateTextGate::maxAttributesPerElement || !attribute())
                return false;
        }
    }

    // After the "</": the name of the innermost open element, then '>'.
    bool endTag()
    {
        position += 2;
        const auto& open = openNames[depth - 1];

        if (end - position < open.length || std::memcmp (text + position, text + open.start,
                                                         static_cast<size_t> (open.length)) != 0)
            return false;

        position += open.length;

        // This stops a longer name from matching on a prefix: with <a> open, </ab> matches 'a',
        // then meets 'b' and fails.
        if (isNameCharacter (peek()))
            return false;

        skipWhiteSpace();

        if (peek() != '>')
            return false;

        ++position;
        --depth;
        return true;
    }

    bool markupInContent()
    {
        if (startsWith ("</"))
            return endTag();

        if (startsWith ("<!--"))
            return skipPast ("-->");

        if (startsWith ("<![CDATA["))
            return skipPast ("]]>");

        // Anything else after '<' must start a child element, so "<?" or "<!DOCTYPE" inside
        // content fails here.
        return isNameCharacter (peek (1)) && startTag();
    }

    bool rootElement()
    {
        if (!startTag())
            return false;

        while (depth > 0)
        {
            if (atEnd())
                return false;

            if (peek() == '<')
            {
                if (!markupInContent())
                    return false;
            }
            else if ((peek() == '&' ? reference() : nextCharacter()) == malformed)
            {
                return false;
            }
        }

        return true;
    }

    // JUCE's reader stops after the root element, but the whole text is decoded before it.
    bool restIsValidUtf8()
    {
        while (!atEnd())
            if (nextCharacter() == malformed)
                return false;

        return true;
    }

    const unsigned char* text;
    const int end;
    int position = 0;
    int depth = 0;
    int elements = 0;
    Name openNames[StateTextGate::maxDepth];
};
} // namespace

bool StateTextGate::admitsBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return false;

    // The length is little-endian. A value of 2^31 or more turns negative here and, like zero, is
    // refused by the test below.
    const auto length = static_cast<std::int32_t> (
        static_cast<std::uint32_t> (bytes[4]) | static_cast<std::uint32_t> (bytes[5]) << 8 |
        static_cast<std::uint32_t> (bytes[6]) << 16 | static_cast<std::uint32_t> (bytes[7]) << 24);

    // The text is cut at whichever comes first, the stated length or the block's end. A 240-byte
    // block stating 230 scans 230 bytes; one stating 500 scans 232.
    return length > 0 && admitsText (reinterpret_cast<const char*> (bytes + 8),
                                     std::min (sizeInBytes - 8, length));
}

bool StateTextGate::admitsText (const char* text, int numBytes)
{
    // One byte beyond the bound is read, to tell a text that ends there from a longer one.
    Scanner scanner (reinterpret_cast<const unsigned char*> (text),
                     std::min (numBytes, maxTextBytes + 1));

    // The position ends on the zero byte or on the scan's end. A text with no zero byte in its
    // first maxTextBytes + 1 bytes leaves the position at 4,194,305, which is refused.
    return scanner.admitsDocument() && scanner.getPosition() <= maxTextBytes;
}
