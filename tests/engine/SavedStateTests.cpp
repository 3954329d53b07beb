/*
 * Tests how the processor saves its parameters as a binary block around XML text, and how it
 * restores them from that block. The cases cover the exact bytes of a fresh save, repeated saves,
 * and restores from valid, damaged, oversized and malformed blocks, along with what the next save
 * holds. The helpers in the anonymous namespace build blocks from XML pieces and read or set all
 * five parameters at once in host order, so each case compares one whole array. Restore cases
 * start from startingValues, so a refused block shows up as those values left in place.
 */
#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "StateBlocks.h"
#include "StateTextGate.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

using namespace ProcessorHelpers;

namespace
{
// The five parameters in host order: punch, speed, release, input, output.
using Values = std::array<float, 5>;
// The order of these pointers fixes which index each parameter has in every Values array in this
// file, including the literals in the cases below.
const std::array<const juce::String*, 5> ids{&punchId, &speedId, &releaseId, &inputId, &outputId};
// These differ from the defaults (release's default is 5.0, as the unknown-entries test shows), so
// a case that leaves a parameter alone shows 30.0 rather than a reset.
const Values startingValues{10.0f, 20.0f, 30.0f, -3.0f, 4.0f};

// The default of one terminating byte matches a real save, which ends in a zero byte; the "no
// terminator" case passes 0.
juce::MemoryBlock blockFor (const juce::String& xml, int terminatorBytes = 1)
{
    return stateBlock (xml.toStdString(), terminatorBytes);
}

// Passing another root name builds the lower-case, mixed-case and foreign-root cases; for example,
// rootWith ("", "STATE") gives the declaration followed by "<STATE></STATE>".
juce::String rootWith (const juce::String& children, const juce::String& root = "PARAMETERS")
{
    return juce::String (stateDeclaration) + "<" + root + ">" + children + "</" + root + ">";
}

juce::String entry (const juce::String& id, const juce::String& value)
{
    // The value goes in verbatim, so callers can pass text that is not a plain number, such as
    // "nan", "3 dB" or an entity reference.
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

Values valuesOf (MarloAudioProcessor& processor)
{
    // Zero-initialised, then filled in host order, so the result compares element by element with
    // a Values literal.
    Values values{};
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = parameterValue (processor, *ids[i]);
    return values;
}

void setValues (MarloAudioProcessor& processor, const Values& values)
{
    for (size_t i = 0; i < ids.size(); ++i)
        setParameter (processor, *ids[i], values[i]);
}
} // namespace

// A fresh save has a fixed layout: 8 header bytes, 222 bytes of text equal to freshStateText, and
// one zero byte, which makes 8 + 222 + 1 = 231.
TEST (SavedState, FreshProcessorSavesTheDocumentedBlock)
{
    MarloAudioProcessor processor;
    juce::MemoryBlock block;
    // Filling the block first checks that a save replaces its contents; if the save appended
    // instead, the size would be 8 + 231 = 239.
    block.append ("leftover", 8);
    processor.getStateInformation (block);

    ASSERT_EQ (block.getSize(), 231u);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // The header is compared byte for byte with the fixed eight bytes, not interpreted.
    EXPECT_EQ (std::memcmp (bytes, "\x56\x43\x32\x21\xDE\x00\x00\x00", 8), 0);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 8), 222), freshStateText);
    EXPECT_EQ (bytes[230], 0);
}

TEST (SavedState, RoundTripIsStableAndSilent)
{
    MarloAudioProcessor processor;
    setValues (processor, {37.5f, 12.25f, 150.0f, -6.0f, 3.5f});

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    // Two saves with no change in between must give identical bytes.
    processor.getStateInformation (second);
    EXPECT_EQ (first, second);

    MarloAudioProcessor restored;
    restored.setStateInformation (first.getData(), (int) first.getSize());
    // These values lie on each parameter's grid, so they come back exactly.
    EXPECT_EQ (valuesOf (restored), (Values{37.5f, 12.25f, 150.0f, -6.0f, 3.5f}));

    // Counts notifications, to show that restoring the values a processor already holds tells no
    // listener of a change.
    struct CountingListener : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { ++calls; }
        int calls = 0;
    } listener;

    for (const auto* id : ids)
        restored.parameters.addParameterListener (*id, &listener);
    // The second restore of the same block goes into a processor that already holds those values.
    restored.setStateInformation (first.getData(), (int) first.getSize());
    for (const auto* id : ids)
        restored.parameters.removeParameterListener (*id, &listener);

    EXPECT_EQ (listener.calls, 0);
}

TEST (SavedState, RestoreCases)
{
    // Only punch and release vary; speed 50.0, input 1.5 and output -2.0 are fixed and match
    // validValues.
    const auto full = [] (const juce::String& punch, const juce::String& release)
    {
        return entry ("punch", punch) + entry ("speed", "50.0") + entry ("release", release) +
               entry ("input", "1.5") + entry ("output", "-2.0");
    };

    // A reference, so the byte-level cases below can join std::string pieces directly to the
    // declaration.
    const auto& declaration = stateDeclaration;
    const auto valid = blockFor (rootWith (full ("60.0", "120.0")));
    const Values validValues{60.0f, 50.0f, 120.0f, 1.5f, -2.0f};

    // Each damaged copy differs from the valid block in one place only, so a refusal can come only
    // from that change.
    juce::MemoryBlock wrongMagic (valid);
    // Overwrites the first four bytes, the magic, with the same characters in reverse order.
    std::memcpy (wrongMagic.getData(), "!2CV", 4);

    juce::MemoryBlock zeroLength (valid);
    // Bytes 4 to 7 hold the length field; zeroing them gives the "length 0" case.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    juce::MemoryBlock hugeLength (valid);
    // Setting all four length bytes to 0xFF makes the length exceed 2^31 - 1.
    std::memset (static_cast<char*> (hugeLength.getData()) + 4, 0xFF, 4);

    // Dropping the last 40 bytes removes the terminator and the closing tag, so the root is never
    // closed.
    juce::MemoryBlock truncated (valid.getData(), valid.getSize() - 40);

    juce::MemoryBlock withTrailer (valid);
    // Appends 19 bytes of trailing data, ending in the name JUCEPrivateData, after the terminator;
    // the case expects the valid values, so only the length field decides what is read.
    withTrailer.append ("\x01\x00\x00\x00JUCEPrivateData", 19);

    // The name labels a failure, the block is fed to setStateInformation, and expected holds the
    // five values afterwards in host order.
    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        Values expected;
    };

    // A refused block leaves startingValues in place, and an accepted one sets only the parameters
    // it names. Values are clamped to the range ends (punch 150 gives 100; inf gives 24 and -inf
    // gives -24), and release lands on its grid (7.4 gives 7.0). A missing value reads as 0, a
    // later entry for the same id wins, and a value that is not finite is skipped. When value
    // appears twice, the first counts, read up to its first non-numeric character ("-2elease"
    // gives -2.0). A single ten-digit exponent refuses the whole block.
    const std::vector<Case> cases{
        {"empty block", {}, startingValues},
        {"eight bytes", juce::MemoryBlock (valid.getData(), 8), startingValues},
        {"magic reversed", wrongMagic, startingValues},
        {"length 0", zeroLength, startingValues},
        {"length above 2^31 - 1", hugeLength, startingValues},
        {"text cut short", truncated, startingValues},
        {"not XML", blockFor ("PARAMETERS"), startingValues},
        {"valid", valid, validValues},
        {"no terminator", blockFor (rootWith (full ("60.0", "120.0")), 0), validValues},
        {"wrapper trailer", withTrailer, validValues},
        {"lower-case root", blockFor (rootWith (full ("60.0", "120.0"), "parameters")),
         validValues},
        {"other root", blockFor (rootWith (full ("60.0", "120.0"), "STATE")), startingValues},
        {"out of range and off grid",
         blockFor (rootWith (full ("150", "7.4"))),
         {100.0f, 50.0f, 7.0f, 1.5f, -2.0f}},
        {"empty root", blockFor (rootWith ({})), startingValues},
        {"only punch",
         blockFor (rootWith (entry ("punch", "1.0"))),
         {1.0f, 20.0f, 30.0f, -3.0f, 4.0f}},
        {"speed without value",
         blockFor (rootWith ("<PARAM id=\"speed\"/>")),
         {10.0f, 0.0f, 30.0f, -3.0f, 4.0f}},
        {"identifier in other case", blockFor (rootWith (entry ("Punch", "90.0"))), startingValues},
        {"later entry wins",
         blockFor (rootWith (entry ("punch", "1.0") + entry ("punch", "2.0"))),
         {2.0f, 20.0f, 30.0f, -3.0f, 4.0f}},
        {"typed gain text",
         blockFor (rootWith (entry ("input", "3 dB"))),
         {10.0f, 20.0f, 30.0f, 3.0f, 4.0f}},
        {"value not a number", blockFor (rootWith (entry ("output", "nan"))), startingValues},
        {"values infinite",
         blockFor (rootWith (entry ("input", "inf") + entry ("output", "-inf"))),
         {10.0f, 20.0f, 30.0f, 24.0f, -24.0f}},
        {"not a number, then a number",
         blockFor (rootWith (entry ("punch", "nan") + entry ("punch", "25.0"))),
         {25.0f, 20.0f, 30.0f, -3.0f, 4.0f}},
        {"exponents of nine digits",
         blockFor (rootWith (entry ("speed", "5e+214748364") + entry ("input", "1e0000999999999") +
                             entry ("output", "-1E-999999999"))),
         {10.0f, 100.0f, 30.0f, 24.0f, 0.0f}},
        {"exponent of ten digits",
         blockFor (rootWith (entry ("speed", "50") + entry ("input", "1e2147483648"))),
         startingValues},
        {"value attribute twice",
         blockFor (rootWith ("<PARAM id=\"input\" value=\"-2elease\" value=\"6.0\"/>")),
         {10.0f, 20.0f, 30.0f, -2.0f, 4.0f}},
        {"processing instruction inside the root",
         blockFor (rootWith ("<?pi?>x" + entry ("punch", "5.0"))), startingValues},
        {"overlong UTF-8 digits",
         stateBlock (declaration + "<PARAMETERS><PARAM id=\"punch\" value=\"\xc0\xb5\xc0\xb0\"/>"
                                   "</PARAMETERS>"),
         startingValues},
        {"lead byte without its continuation bytes",
         stateBlock (declaration + "<PARAMETERS><PARAM id=\"punch\" value=\"" + '\xe9' +
                     "50\"/></PARAMETERS>"),
         startingValues},
        {"text ending inside UTF-8 sequences",
         stateBlock (declaration + "<PARAMETERS>" + entry ("punch", "60.0").toStdString() + "<n>" +
                     std::string (40, '\xed')),
         startingValues},
        {"hexadecimal character reference cut by the end",
         blockFor (juce::String (declaration) + "<PARAMETERS>" + entry ("punch", "60.0") + "&#x33"),
         startingValues},
        {"entity name beginning with <",
         blockFor (juce::String (declaration) + "<PARAMETERS>" + entry ("punch", "60.0") +
                   "&<n>&#x33;</PARAMETERS>"),
         startingValues},
        {"document type",
         blockFor (juce::String (declaration) +
                   "<!DOCTYPE PARAMETERS [<!ENTITY x \"5\">]><PARAMETERS>" +
                   entry ("punch", "&x;") + "</PARAMETERS>"),
         startingValues},
        {"nested fifty thousand levels deep",
         blockFor (rootWith (entry ("punch", "60.0") + juce::String::repeatedString ("<a>", 50000) +
                             juce::String::repeatedString ("</a>", 50000))),
         startingValues},
        {"an attribute repeated a hundred thousand times",
         blockFor (rootWith ("<PARAM id=\"punch\"" +
                             juce::String::repeatedString (" value=\"1.0\"", 100000) + "/>")),
         startingValues},
        {"close tag with lead bytes but no continuation bytes",
         stateBlock (declaration + "<PARAMETERS>" + entry ("punch", "60.0").toStdString() +
                     "</PAR" + std::string (40, '\xdd') + "AMETERS>"),
         startingValues},
    };

    // Whatever a block holds, no parameter may take a value that is not finite, not even on the
    // way through the entries, since the audio thread may read it at any moment; and what the
    // processor saves afterwards restores the same values in a new processor.
    for (const auto& c : cases)
    {
        // A new processor for each case, so no case sees state left by another.
        MarloAudioProcessor processor;
        setValues (processor, startingValues);

        // It listens to all five parameters during the restore only; its notFinite count must stay
        // 0 even while entries are applied one by one.
        NonFiniteValueCounter valuesOnTheWay;
        for (const auto* id : ids)
            processor.parameters.addParameterListener (*id, &valuesOnTheWay);
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        for (const auto* id : ids)
            processor.parameters.removeParameterListener (*id, &valuesOnTheWay);

        EXPECT_EQ (valuesOf (processor), c.expected) << c.name;
        EXPECT_EQ (valuesOnTheWay.notFinite, 0) << c.name;

        // The save after each restore, including a refused one that still holds startingValues,
        // must bring a new processor to the same expected values.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        MarloAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (valuesOf (restored), c.expected) << c.name;
    }
}

// Unknown entries such as drive, and the root's spelling "Parameters", are kept through the next
// save.
TEST (SavedState, UnknownEntriesAndRootCaseSurviveTheNextSave)
{
    MarloAudioProcessor processor;
    // This processor never had setValues, so release is written with its default 5.0 when the save
    // adds the entries the block did not name.
    const auto block =
        blockFor (rootWith (entry ("punch", "25.0") + entry ("drive", "3.0"), "Parameters"));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // The text is parsed back with JUCE's binary reader, so only the tag name and the children are
    // checked, not the byte layout.
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_NE (xml->getChildByAttribute ("id", "drive"), nullptr);
    // The value text is compared as written, "25.0", so this also checks the number format a save
    // uses.
    EXPECT_EQ (xml->getChildByAttribute ("id", "punch")->getStringAttribute ("value"), "25.0");
    EXPECT_EQ (xml->getChildByAttribute ("id", "release")->getStringAttribute ("value"), "5.0");
}

// A restore before prepareToPlay applies at once, with no ramp from 0 dB.
TEST (SavedState, RestoreBeforePreparationIsInForceAtOnce)
{
    MarloAudioProcessor processor;
    const auto block = blockFor (rootWith (entry ("output", "-6.0")));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // Channels in opposite phase keep the shaping gain at 1, so the first sample is 0.5 scaled
    // only by the output gain.
    auto buffer = makeBuffer ({{0.5f}, {-0.5f}});
    process (processor, buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 0.5f * juce::Decibels::decibelsToGain (-6.0f));
}

// Entries that a restore adds for parameters the state did not name stand where a fresh save
// puts them, and an attribute given twice is saved once, as it was read: saving right after a
// restore writes what any other save writes.
TEST (SavedState, SavingRightAfterARestoreWritesTheUsualOrder)
{
    MarloAudioProcessor processor;
    // The unnamed parameters keep these values, so the entries the restore adds read -3.0, 4.0 and
    // 30.0.
    setValues (processor, startingValues);

    // The block names speed twice, includes the unknown drive, and puts punch after drive, which
    // exercises duplicate, foreign and order handling at once.
    const auto partial = blockFor (rootWith ("<PARAM id=\"speed\" value=\"1.0\" value=\"2.0\"/>" +
                                             entry ("drive", "3.0") + entry ("punch", "4.0")));
    processor.setStateInformation (partial.getData(), (int) partial.getSize());
    // The first value attribute of speed, 1.0, is the one applied.
    EXPECT_EQ (valuesOf (processor), (Values{4.0f, 1.0f, 30.0f, -3.0f, 4.0f}));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Skips the 8 header bytes and drops the final zero byte, leaving only the text.
    const auto text =
        std::string (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);

    // The entries the restore added (input, output, release) come first, then the block's own
    // entries in their order, with speed written once.
    EXPECT_EQ (text, std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"
                                  "<PARAM id=\"input\" value=\"-3.0\"/>"
                                  "<PARAM id=\"output\" value=\"4.0\"/>"
                                  "<PARAM id=\"release\" value=\"30.0\"/>"
                                  "<PARAM id=\"speed\" value=\"1.0\"/>"
                                  "<PARAM id=\"drive\" value=\"3.0\"/>"
                                  "<PARAM id=\"punch\" value=\"4.0\"/></PARAMETERS>"));

    // After an empty root, a save is identical to a fresh one: 231 bytes, with freshStateText as
    // the text.
    const auto empty = blockFor (rootWith ({}));
    MarloAudioProcessor fresh;
    fresh.setStateInformation (empty.getData(), (int) empty.getSize());
    juce::MemoryBlock afterEmpty;
    fresh.getStateInformation (afterEmpty);
    EXPECT_EQ (afterEmpty.getSize(), 231u);
    EXPECT_EQ (std::string (static_cast<const char*> (afterEmpty.getData()) + 8, 222),
               freshStateText);
}

// A state at the edge of the gate's bounds grows when it is restored (entries for the parameters
// it does not name) or saved (characters written as references): the save still restores the
// same values, keeping only what names a parameter when the whole would be refused.
TEST (SavedState, ASaveAlwaysRestores)
{
    // The first case holds root, punch entry and maxElements - 2 empty elements, which is exactly
    // maxElements; the restore then adds four entries. The second case fills an attribute with
    // maxTextBytes / 2 characters that a save writes as references, so the saved text grows.
    const std::vector<std::pair<const char*, juce::String>> cases{
        {"as many elements as the gate takes, four parameters unnamed",
         rootWith (entry ("punch", "18.0") +
                   juce::String::repeatedString ("<a/>", StateTextGate::maxElements - 2))},
        {"an attribute of characters that a save escapes",
         rootWith (entry ("input", "-7.5") + "<note text=\"" +
                   juce::String::repeatedString ("<", StateTextGate::maxTextBytes / 2) + "\"/>")},
    };

    for (const auto& [name, text] : cases)
    {
        const auto block = blockFor (text);
        // The input itself must pass the gate, so any refusal comes from the growth during restore
        // or save.
        ASSERT_TRUE (StateTextGate::admitsBlock (block.getData(), (int) block.getSize())) << name;

        MarloAudioProcessor processor;
        setValues (processor, startingValues);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        const auto restoredValues = valuesOf (processor);
        // punch 18.0 or input -7.5 was applied, so the block was not refused.
        EXPECT_NE (restoredValues, startingValues) << name;

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // The save must still be admitted after the added entries or escaped characters.
        EXPECT_TRUE (StateTextGate::admitsBlock (saved.getData(), (int) saved.getSize())) << name;

        MarloAudioProcessor reopened;
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        // Reopening the save must give the same values the first restore produced.
        EXPECT_EQ (valuesOf (reopened), restoredValues) << name;
    }
}
