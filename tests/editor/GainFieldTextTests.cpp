// Texts typed into the input and output gain fields the way a user types them: the field opened,
// its text replaced, Return pressed. Whatever the text, the gain afterwards is a finite value in
// range and on its grid, the field shows exactly that value, and the other gain stays untouched.

#include "MarloAudioProcessorEditor.h"
#include "MessageQueue.h"
#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "Typing.h"

#include <gtest/gtest.h>

#include <cmath>

using ProcessorHelpers::parameterValue;

namespace
{
juce::String fromCodePoints (std::initializer_list<juce::juce_wchar> codePoints)
{
    juce::String text;

    for (auto c : codePoints)
        text += juce::String::charToString (c);

    return text;
}

// Pieces of text that random texts are made of: the characters a number is read from, their
// look-alikes from elsewhere in Unicode, and whole words that a number reader may know.
juce::StringArray randomTextPieces()
{
    juce::StringArray pieces{"0", "1",  "2",  "3",  "4",   "5",   "6",  "7",           "8",
                             "9", "+",  "-",  ".",  ",",   "e",   "E",  "x",           "n",
                             "a", "N",  "i",  "f",  "I",   "F",   "d",  "B",           "dB",
                             " ", "\t", "\n", "\r", "nan", "inf", "0x", "e9999999999", "\x01"};

    for (auto c : {0x2212, 0x00a0, 0xfeff, 0x0301, 0xfffd, 0x00b2, 0x06f5, 0x0966, 0xff10, 0xff15,
                   0xff0e, 0xff0d, 0x2010, 0x221e, 0x1f39b, 0x0663, 0x200b, 0x00ad})
        pieces.add (fromCodePoints ({static_cast<juce::juce_wchar> (c)}));

    return pieces;
}

juce::String randomText (juce::Random& random, const juce::StringArray& pieces)
{
    juce::String text;
    const auto length = random.nextInt (24);

    for (int i = 0; i < length; ++i)
        text += pieces[random.nextInt (pieces.size())];

    return text;
}

class GainFieldText : public testing::Test
{
protected:
    MarloAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};

    juce::Label& field (const juce::String& id) const
    {
        return *dynamic_cast<juce::Label*> (editor->getChildComponent (id == inputId ? 3 : 4));
    }

    static void type (juce::Label& label, const juce::String& text)
    {
        ASSERT_TRUE (Typing::type (label, text));
    }

    // Types the text into one field and checks both gains and the field; the description names
    // the case in failure messages.
    void typeAndCheck (const juce::String& id, const juce::String& text,
                       const juce::String& description)
    {
        const auto& other = id == inputId ? outputId : inputId;
        const auto otherBefore = parameterValue (processor, other);
        auto& label = field (id);

        type (label, text);

        const auto value = parameterValue (processor, id);
        const auto& range = processor.parameters.getParameter (id)->getNormalisableRange();

        ASSERT_TRUE (std::isfinite (value)) << id << " typed " << description;
        EXPECT_GE (value, -24.0f) << id << " typed " << description;
        EXPECT_LE (value, 24.0f) << id << " typed " << description;
        EXPECT_EQ (range.snapToLegalValue (value), value) << id << " typed " << description;
        EXPECT_EQ (label.getText(), juce::String (static_cast<double> (value), 2) + " dB")
            << id << " typed " << description;
        EXPECT_EQ (parameterValue (processor, other), otherBefore)
            << id << " typed " << description;
    }

    void typeIntoBothFields (const juce::String& text, const juce::String& description)
    {
        typeAndCheck (inputId, text, description);
        typeAndCheck (outputId, text, description);
    }
};
} // namespace

TEST_F (GainFieldText, NastyTexts)
{
    const juce::String minus = fromCodePoints ({0x2212});

    const juce::String texts[]{
        // Not-a-number, spelt in many ways.
        "nan", "-nan", "+nan", "NaN", "NAN", "nAn", "NaN(123)", "nan(0x7fc00000)", "  nan dB",
        "\tnan", "nan3", "-NaN dB", "nanx",
        // Infinity.
        "inf", "-inf", "+inf", "INF", "Infinity", "-Infinity", "infinity dB", "  -inf", "infx",
        "in", "-in",
        // Huge and tiny exponents.
        "1e39", "-1e39", "1e400", "-1e400", "1e-400", "-1e-400", "1e308", "1e309", "2.5e-45",
        "1e9999999999", "-1e9999999999", "1e-9999999999", "1E2147483647", "1e2147483648",
        "1e+0000000000000000000003", "1e", "1e+", "1e-", "e5", ".e5", "1.e1", "0e99999999999",
        // Hexadecimal and other bases.
        "0x10", "0X1A", "0x", "0b101", "010", "0o7",
        // Signs.
        "+5", "--5", "+-3", "-+3", "++3", "- 5", "-", "+", "-.5", "+.5", "-0", "-0.0", "+0",
        minus + "6", minus + "6 dB", minus + minus + "6",
        // Points and commas.
        ".", "..5", "5.", "5..5", "1.2.3", "3,5", ",5", "1,000", "1 000",
        // Many digits.
        "12345678901234567890123456789", "0.00000000000000000000000000000000000001",
        "23.99999999999999999999999", "-23.995", "-23.994999", "0.005", "-0.005", "0.015",
        "000000000000000000000000000012", juce::String::repeatedString ("9", 400),
        "0." + juce::String::repeatedString ("0", 400) + "1",
        // Blanks and control characters.
        "  12.5", "\t7", "\n7", "\r\n7", "7\n", " \t\n 3 dB", "\x01",
        "\x01"
        "5",
        "5\x01",
        // Unicode digits, minus signs and spaces.
        fromCodePoints ({0xff15}), fromCodePoints ({0x0663}), fromCodePoints ({0x0966, 0x0967}),
        fromCodePoints ({0x00a0, '5'}), fromCodePoints ({0x200b, '5'}),
        fromCodePoints ({0xfeff, '5'}), fromCodePoints ({'5', 0x0301}),
        fromCodePoints ({0x2010, '4'}), fromCodePoints ({0x221e}), fromCodePoints ({'2', 0x00b2}),
        fromCodePoints ({0x1f39b, '3'}),
        // Nothing, or nothing but blanks.
        "", " ", "   ", "\t", "\n", "\r\n", " dB", "dB",
        // Ten kilobytes.
        juce::String::repeatedString ("1", 10240), juce::String::repeatedString ("-", 10240),
        juce::String::repeatedString ("3 dB ", 2048),
        juce::String::repeatedString (" ", 10239) + "2", juce::String::repeatedString ("e", 10240),
        juce::String::repeatedString (minus, 3413) + "1"};

    for (const auto& text : texts)
        typeIntoBothFields (text, "\"" + text.substring (0, 60) + "\"");
}

TEST_F (GainFieldText, RandomTexts)
{
    juce::Random random (0x05d7e1);
    const auto pieces = randomTextPieces();

    for (int i = 0; i < 3000; ++i)
    {
        const auto text = randomText (random, pieces);
        const auto description = "random text " + juce::String (i) + " \"" + text + "\"";

        typeAndCheck (random.nextBool() ? inputId : outputId, text, description);

        if (HasFatalFailure())
            return;
    }
}

// JUCE 8.0.6's text layout goes out of bounds on some texts while they are typed (found by
// UndefinedBehaviorSanitizer): an Arabic-Indic digit, a sign and two more such digits (a glyph
// run indexed before its start), or f and i joined by a zero-width space or a soft hyphen where
// the font has an fi ligature (a vector indexed far out of range). The field shows every
// character beyond ASCII as a '?', so no such text reaches the layout.
TEST_F (GainFieldText, CharactersBeyondAsciiReachTheLayoutAsQuestionMarks)
{
    auto* textEditor =
        Typing::startTyping (field (inputId), fromCodePoints ({0x0663, '+', 0x0663, 0x0663}));
    ASSERT_NE (textEditor, nullptr);
    EXPECT_EQ (textEditor->getText(), "?+??");

    textEditor = Typing::startTyping (
        field (inputId), fromCodePoints ({'f', 0x200b, 'i', 0x00ad, 0x2212, '6', ' ', 'd', 'B'}));
    ASSERT_NE (textEditor, nullptr);
    EXPECT_EQ (textEditor->getText(), "f?i??6 dB");
    textEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    dispatchPendingMessages();
}

TEST_F (GainFieldText, ArabicIndicDigitsAroundASign)
{
    typeIntoBothFields (fromCodePoints ({0x0663, '+', 0x0663, 0x0663}), "U+0663 + U+0663 U+0663");
    typeIntoBothFields (fromCodePoints ({0x0663, 0x2212, 0x0663, 0x0663}),
                        "U+0663 U+2212 U+0663 U+0663");
}

TEST_F (GainFieldText, LigatureAcrossAZeroWidthBreak)
{
    typeIntoBothFields (fromCodePoints ({'f', 0x200b, 'i'}), "f U+200B i");
    typeIntoBothFields (fromCodePoints ({'f', 0x00ad, 'i'}), "f U+00AD i");
    typeIntoBothFields (fromCodePoints ({'f', 0x200b, 'l'}), "f U+200B l");
}
