// The gate in front of JUCE's XML reader: every state the plug-in writes and the variants a
// hand-edited or older project may hold pass; texts beyond its bounds, and the constructs JUCE's
// readers mishandle, do not.

#include "StateBlocks.h"
#include "StateTextGate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
const auto& declaration = stateDeclaration;
const auto& freshState = freshStateText;

// Wraps children in the declaration and a PARAMETERS root, the shape of a real save.
std::string root (const std::string& children)
{
    return declaration + "<PARAMETERS>" + children + "</PARAMETERS>";
}

// Always a punch entry, so only the value text varies between cases.
std::string entry (const std::string& value)
{
    return "<PARAM id=\"punch\" value=\"" + value + "\"/>";
}

std::string repeated (const std::string& piece, int times)
{
    std::string text;

    for (int i = 0; i < times; ++i)
        text += piece;

    return text;
}

// There is no PARAMETERS root: the outermost "a" is level 1, so depth equals maxDepth is admitted
// and maxDepth + 1 is refused.
std::string nested (int depth)
{
    return declaration + repeated ("<a>", depth) + repeated ("</a>", depth);
}

// Names a0, a1 and so on are distinct, so only the attribute count is tested, not repetition.
std::string withAttributes (int count)
{
    std::string attributes;

    for (int i = 0; i < count; ++i)
        attributes += " a" + std::to_string (i) + "=\"1\"";

    return root ("<PARAM" + attributes + "/>");
}

bool admits (const std::string& text)
{
    return StateTextGate::admitsText (text.data(), static_cast<int> (text.size()));
}

struct Case
{
    const char* name;
    std::string text;
    bool admitted;
};
} // namespace

// The zero-byte case shows that the text ends at its first zero byte, so invalid UTF-8 and a
// DOCTYPE after it are never read. The element-limit case counts the root: root plus maxElements -
// 1 children is exactly maxElements.
TEST (StateTextGate, AdmitsStatesAndTheirReasonableVariants)
{
    const std::vector<Case> cases{
        {"a fresh save", freshState, true},
        {"no declaration", "<PARAMETERS>" + entry ("1.0") + "</PARAMETERS>", true},
        {"declaration alone on its line",
         "<?xml version=\"1.0\"?>\r\n<PARAMETERS>\r\n\t" + entry ("1.0") + "\r\n</PARAMETERS>\n",
         true},
        {"white space inside tags",
         root ("<PARAM  id = 'punch'\n value\t=\"2\" />") + "<!-- after -->  ", true},
        {"attributes in another order and others beside them",
         root ("<PARAM value=\"3.0\" id=\"punch\" note=\"from an older version\"/>"), true},
        {"unknown elements, text, comments and CDATA",
         root ("<!-- c --><drive id=\"x\" value=\"1\"><sub/></drive>text<![CDATA[<raw>]]>"), true},
        {"predefined entities and character references",
         root ("<PARAM id=\"n&amp;m\" value=\"&#49;&#x2E;5\" label=\"&lt;&gt;&quot;&apos;\"/>"),
         true},
        {"UTF-8 in values and text",
         root ("<PARAM id=\"punch\" label=\"\xc3\xa9\xe2\x82\xac\"/>\xf0\x9f\x8e\x9b"), true},
        {"an empty root", declaration + "<PARAMETERS/>", true},
        {"nine-digit exponents", root (entry ("1e999999999") + entry ("-2E-000000000999999999")),
         true},
        {"anything after a zero byte", freshState + std::string (1, '\0') + "\xff<!DOCTYPE", true},
        {"sixteen levels", nested (StateTextGate::maxDepth), true},
        {"as many elements as allowed", root (repeated ("<x/>", StateTextGate::maxElements - 1)),
         true},
        {"as many attributes as allowed", withAttributes (StateTextGate::maxAttributesPerElement),
         true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (admits (c.text), c.admitted) << c.name;
}

// Refusals are structural (depth, counts, unclosed or mismatched tags), encoding-based (UTF-8 and
// references outside Unicode scalars), or constructs outside the accepted subset. An exponent of
// ten digits is refused even when, as the case name says, it is spelt partly with references.
TEST (StateTextGate, RefusesWhatTheReadersMishandle)
{
    const std::vector<Case> cases{
        {"empty", "", false},
        {"no root", declaration, false},
        {"root not closed", declaration + "<PARAMETERS>" + entry ("1.0"), false},
        {"end tag of another element", root ("<a></b>"), false},
        {"seventeen levels", nested (StateTextGate::maxDepth + 1), false},
        {"fifty thousand levels", nested (50000), false},
        {"one element too many", root (repeated ("<x/>", StateTextGate::maxElements)), false},
        {"one attribute too many", withAttributes (StateTextGate::maxAttributesPerElement + 1),
         false},
        {"an attribute repeated a hundred thousand times",
         root ("<PARAM id=\"punch\"" + repeated (" value=\"1\"", 100000) + "/>"), false},
        {"overlong UTF-8", root (entry ("\xc0\xb5")), false},
        {"a lead byte without its continuation",
         root (entry ("\xe9"
                      "50")),
         false},
        {"a surrogate in UTF-8", root (entry ("\xed\xa0\x80")), false},
        {"beyond U+10FFFF", root (entry ("\xf4\x90\x80\x80")), false},
        {"invalid UTF-8 after the root", freshState + "\xff", false},
        {"a sequence cut by the end", freshState + "\xe2\x82", false},
        {"processing instruction inside the root", root ("<?pi?>x" + entry ("5.0")), false},
        {"processing instruction before the root", "<?pi?>" + freshState, false},
        {"a second declaration", declaration + freshState, false},
        {"document type",
         declaration + "<!DOCTYPE PARAMETERS [<!ENTITY x \"5\">]><PARAMETERS>" + entry ("&x;") +
             "</PARAMETERS>",
         false},
        {"unknown entity", root (entry ("&x;")), false},
        {"entity in capitals", root (entry ("&AMP;")), false},
        {"entity name beginning with <", root (entry ("60.0") + "&<n>&#x33;"), false},
        {"hexadecimal reference cut by the end",
         declaration + "<PARAMETERS>" + entry ("60") + "&#x33", false},
        {"reference without digits", root (entry ("&#;")), false},
        {"reference to U+0000", root (entry ("&#0;")), false},
        {"reference to a surrogate", root (entry ("&#xD800;")), false},
        {"reference beyond U+10FFFF", root (entry ("&#x110000;")), false},
        {"reference with eight decimal digits", root (entry ("&#00000049;")), false},
        {"ten-digit exponent", root (entry ("1e2147483648")), false},
        {"ten-digit exponent behind a sign", root (entry ("5E-1000000000")), false},
        {"exponent spelt with references", root (entry ("1&#101;12345678&#57;0")), false},
        {"comment between attributes", root ("<PARAM <!-- c --> id=\"punch\"/>"), false},
        {"attributes without space between", root ("<PARAM id=\"punch\"value=\"1\"/>"), false},
        {"a byte-order mark", "\xef\xbb\xbf" + freshState, false},
        {"name that is not ASCII", root ("<\xc3\xa9/>"), false},
        {"unterminated comment", root ("<!-- c"), false},
        {"unterminated CDATA", root ("<![CDATA[ c"), false},
        {"markup declaration", root ("<!ELEMENT a ANY>"), false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (admits (c.text), c.admitted) << c.name;
}

TEST (StateTextGate, TextLengthIsBounded)
{
    // Spaces go in before the last 13 characters, the closing "</PARAMETERS>", so the text is
    // exactly length bytes; length must be at least the size of the empty root.
    const auto padded = [] (size_t length)
    {
        auto text = root ("");
        text.insert (text.size() - 13, length - text.size(), ' ');
        return text;
    };

    // Exactly maxTextBytes is admitted, and one byte more is refused.
    EXPECT_TRUE (admits (padded (StateTextGate::maxTextBytes)));
    EXPECT_FALSE (admits (padded (StateTextGate::maxTextBytes + 1)));
}

TEST (StateTextGate, BlocksAreReadAsJucesBinaryReaderReadsThem)
{
    // Builds magic, then the 32-bit length low byte first, then the text, without adding a
    // terminator.
    const auto block = [] (const std::string& magic, std::uint32_t length, const std::string& text)
    {
        std::string bytes = magic;

        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char> ((length >> shift) & 0xff);

        return bytes + text;
    };

    const auto admitsBlock = [] (const std::string& bytes)
    { return StateTextGate::admitsBlock (bytes.data(), static_cast<int> (bytes.size())); };

    const auto length = static_cast<std::uint32_t> (freshState.size());

    // The length counts the text only; the zero byte after it is outside the length.
    EXPECT_TRUE (admitsBlock (block ("VC2!", length, freshState + '\0')));
    EXPECT_TRUE (admitsBlock (block ("VC2!", length, freshState)));
    // Bytes after the zero, such as a wrapper's private data, are ignored.
    EXPECT_TRUE (admitsBlock (block ("VC2!", length, freshState + "\0\xff\xffJUCEPrivateData")));
    // The length field cuts what follows it.
    EXPECT_TRUE (admitsBlock (block ("VC2!", length, freshState + "\xff\xff")));
    // A length that covers the two 0xFF bytes brings invalid UTF-8 into the text, so the block is
    // refused.
    EXPECT_FALSE (admitsBlock (block ("VC2!", length + 2, freshState + "\xff\xff")));
    // A length past the end of the data is accepted; the text simply ends where the data does.
    EXPECT_TRUE (admitsBlock (block ("VC2!", length + 100, freshState)));
    EXPECT_FALSE (admitsBlock (block ("VC2!", length, freshState.substr (0, 100))));
    // One byte short cuts off the last character of the text, so the root is never closed.
    EXPECT_FALSE (admitsBlock (block ("VC2!", length - 1, freshState)));
    EXPECT_FALSE (admitsBlock (block ("!2CV", length, freshState)));
    EXPECT_FALSE (admitsBlock (block ("VC2!", 0, freshState)));
    // A length with its top bit set is refused, like the lengths above 2^31 - 1 in the restore
    // cases.
    EXPECT_FALSE (admitsBlock (block ("VC2!", 0x80000000u, freshState)));
    // Five bytes are too few to hold the eight-byte header.
    EXPECT_FALSE (admitsBlock ("VC2!\x10"));
    EXPECT_FALSE (StateTextGate::admitsBlock (nullptr, 0));
}
