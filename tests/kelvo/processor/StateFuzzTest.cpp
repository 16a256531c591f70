/*
 * Saves one processor state, damages it again and again with a seeded mutator, and restores each
 * result into the same processor. Input that does not parse as a state must change nothing; input
 * that does must leave finite, in-range parameters in both A/B slots and still save as readable
 * XML. The seed state is restored before each input, so iterations do not build on one another.
 */
#include "support/ShaperStandIn.h"
#include "support/StateTestSupport.h"
#include "support/ByteMutator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using namespace statetest;

// Seeded random mutation of saved host states. The default run is short enough for every
// test run; PLOOM_FUZZ_ITERATIONS asks for a longer one, PLOOM_FUZZ_SEED for another sequence.
namespace
{
    // Fragments for the mutator: numbers that are not finite or out of range, tags that break the
    // nesting, entities, and UTF-8 sequences cut off before their last byte.
    const std::vector<const char*> dictionary {
        "nan", "inf", "-inf", "1e999", "-1e300", "1e-320", "abc", "", "99999999999", "-0", "0x10",
        "<PARAM id=\"attack\" value=\"nan\"/>", "<PARAM id=\"bypass\" value=\"inf\"/>", "<PARAM/>",
        "<AB_COMPARE active=\"1\">", "<AB_COMPARE active=\"-7\"/>", "<SNAPSHOT>", "</SNAPSHOT>",
        "</AB_COMPARE>", "</KELVO_STATE>", "<KELVO_STATE>", " stateVersion=\"-2147483648\"",
        " uiScale=\"nan\"", " presetName=\"\"", "&#0;", "&amp;", "&#xFFFFFFFF;", "<![CDATA[", "]]>",
        "<!--", "-->", "<!DOCTYPE x [<!ENTITY a \"b\">]>", "&a;", "\xC3", "\xF0\x9F\x98", "\"", "'", "=",
    };


    // Unpacks a host state into its bare XML text on one line, without a terminating zero. The
    // state must parse, since the result of xmlOf is used directly.
    juce::MemoryBlock textOf (const juce::MemoryBlock& state)
    {
        auto xml = xmlOf (state);
        const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }
} // namespace

TEST (StateFuzz, RandomlyDamagedStatesNeverCorruptOrCrash)
{
    const auto iterations = kelvo::test::fuzzSetting ("PLOOM_FUZZ_ITERATIONS", 3000);
    kelvo::test::ByteMutator mutator (kelvo::test::fuzzSetting ("PLOOM_FUZZ_SEED", 20240611), dictionary);

    kelvo::test::ShaperStandIn processor;
    setPlain (processor, "attack", 45.0f);
    processor.getABCompare().switchTo (1);
    setPlain (processor, "length", 900.0f);
    processor.getParameterTree().state.setProperty ("presetName", "Seed", nullptr);
    processor.setUiScale (1.25f);

    const auto seedState = save (processor);
    const auto seedText = textOf (seedState);

    int parsed = 0;

    for (int i = 0; i < iterations; ++i)
    {
        restore (processor, seedState);
        const auto before = snapshotOf (processor);

        // Mostly damaged XML in an intact wrapper (so the parser sees it), sometimes a damaged wrapper.
        const auto input = mutator.random.nextInt (5) == 0 ? mutator.mutate (seedState)
                                                           : wrap (mutator.mutate (seedText));
        restore (processor, input);

        // Judged here from the input alone, by parsing and root tag, so the check below does not
        // depend on what restore made of it.
        const auto xml = xmlOf (input);
        const auto accepted = xml != nullptr && xml->getTagName() == "KELVO_STATE";
        parsed += accepted ? 1 : 0;

        if (! accepted)
            ASSERT_EQ (snapshotOf (processor), before) << "input " << i;

        ASSERT_TRUE (allParametersFiniteAndInRange (processor)) << "input " << i << ": " << input.toString()
                                                                 << "\n" << processor.getParameterTree().copyState().toXmlString();
        ASSERT_TRUE (std::isfinite (processor.getUiScale())) << "input " << i;

        auto& ab = processor.getABCompare();
        const auto active = ab.getActive();
        ASSERT_TRUE (active == 0 || active == 1);
        // Values restored into the inactive slot reach the parameters only on a switch, so they
        // need this second check.
        ab.switchTo (1 - active);
        ASSERT_TRUE (allParametersFiniteAndInRange (processor)) << "input " << i << " after A/B switch";

        // Whatever was accepted saves again as a state that restores.
        const auto resaved = save (processor);
        ASSERT_NE (xmlOf (resaved), nullptr) << "input " << i;
    }

    std::cout << "[ fuzz     ] host states tried: " << iterations << ", parsed as states: " << parsed << std::endl;
    // If no damaged input had parsed, the loop would have tested rejection alone.
    EXPECT_GT (parsed, 0);
}
