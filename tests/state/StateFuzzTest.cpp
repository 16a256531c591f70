/*
 * Saves one processor state, then repeatedly restores it, feeds the processor a damaged copy and
 * checks what is left. A rejected input must change nothing; after any input the parameters must
 * be finite and in range in both A/B slots, and the state must save again as readable XML. The
 * mutator's generator also picks the kind of damage, so one seed fixes the whole sequence of
 * inputs.
 */
#include "ploom/PloomProcessor.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using namespace statetest;

// Seeded random mutation of saved host states. The default run is short enough for every
// test run; PLOOM_FUZZ_ITERATIONS asks for a longer one, PLOOM_FUZZ_SEED for another sequence.
namespace
{
    // Unset gives the fallback. Text that is not a number reads as 0 and is raised to 1, as are
    // negative numbers, so the loop runs at least once.
    int envOr (const char* name, int fallback)
    {
        if (const auto* text = std::getenv (name))
            return juce::jmax (1, juce::String (text).getIntValue());

        return fallback;
    }

    // Spliced in at random places, so fragments need not be well formed. "\xC3" and "\xF0\x9F\x98"
    // are UTF-8 sequences cut short. Lengths come from strlen, so an entry cannot contain a zero
    // byte.
    const char* const dictionary[] = {
        "nan", "inf", "-inf", "1e999", "-1e300", "1e-320", "abc", "", "99999999999", "-0", "0x10",
        "<PARAM id=\"attack\" value=\"nan\"/>", "<PARAM id=\"bypass\" value=\"inf\"/>", "<PARAM/>",
        "<AB_COMPARE active=\"1\">", "<AB_COMPARE active=\"-7\"/>", "<SNAPSHOT>", "</SNAPSHOT>",
        "</AB_COMPARE>", "</KELVO_STATE>", "<KELVO_STATE>", " stateVersion=\"-2147483648\"",
        " uiScale=\"nan\"", " presetName=\"\"", "&#0;", "&amp;", "&#xFFFFFFFF;", "<![CDATA[", "]]>",
        "<!--", "-->", "<!DOCTYPE x [<!ENTITY a \"b\">]>", "&a;", "\xC3", "\xF0\x9F\x98", "\"", "'", "=",
    };

    struct Mutator
    {
        juce::Random random;

        explicit Mutator (juce::int64 seed) : random (seed) {}

        juce::MemoryBlock mutate (const juce::MemoryBlock& source)
        {
            juce::MemoryBlock data (source);

            // One to four edits, each working on the result of the one before, which is why the
            // size is read again every time.
            for (int n = 1 + random.nextInt (4); --n >= 0;)
            {
                const auto size = (int) data.getSize();
                // nextInt needs a bound above zero, so an empty block uses position 0.
                const auto at = size > 0 ? random.nextInt (size) : 0;

                switch (random.nextInt (6))
                {
                    case 0:
                        if (size > 0)
                            static_cast<char*> (data.getData())[at] ^= (char) (1 << random.nextInt (8));
                        break;
                    case 1:
                    {
                        const char byte = (char) random.nextInt (256);
                        data.insert (&byte, 1, (size_t) at);
                        break;
                    }
                    case 2:
                        // The bound is exclusive, so at least one byte stays: with size 10 and at
                        // 7 it removes 0 to 2 bytes.
                        data.removeSection ((size_t) at, (size_t) random.nextInt (juce::jmax (1, size - at)));
                        break;
                    case 3:
                    {
                        // At most 63 bytes, and never past the end: with size 100 and at 90 the
                        // length is 0 to 9.
                        const auto length = random.nextInt (juce::jmax (1, juce::jmin (64, size - at)));
                        // The run is copied out first because insert may move the block's storage
                        // while it still reads from the source.
                        juce::MemoryBlock copy (static_cast<char*> (data.getData()) + at, (size_t) length);
                        data.insert (copy.getData(), copy.getSize(), (size_t) random.nextInt (juce::jmax (1, size)));
                        break;
                    }
                    // Takes both 4 and 5, so a dictionary word is twice as likely as any other
                    // edit.
                    default:
                    {
                        const auto* word = dictionary[random.nextInt ((int) std::size (dictionary))];
                        data.insert (word, std::strlen (word), (size_t) at);
                        break;
                    }
                }
            }

            return data;
        }
    };

    // The XML inside a saved state, without its wrapper and without a terminating zero. The state
    // must be one that xmlOf can read.
    juce::MemoryBlock textOf (const juce::MemoryBlock& state)
    {
        auto xml = xmlOf (state);
        const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }
} // namespace

TEST (StateFuzz, RandomlyDamagedStatesNeverCorruptOrCrash)
{
    const auto iterations = envOr ("PLOOM_FUZZ_ITERATIONS", 3000);
    Mutator mutator (envOr ("PLOOM_FUZZ_SEED", 20240611));

    ploom::PloomProcessor processor;
    setPlain (processor, "attack", 45.0f);
    // attack is set before the switch and length after it, so the seed state is saved with edits
    // made on both sides of the comparison.
    processor.getABCompare().switchTo (1);
    setPlain (processor, "length", 900.0f);
    processor.getParameterTree().state.setProperty ("presetName", "Seed", nullptr);
    processor.setUiScale (1.25f);

    const auto seedState = save (processor);
    const auto seedText = textOf (seedState);

    int parsed = 0;

    for (int i = 0; i < iterations; ++i)
    {
        // Starting from the seed each time keeps damage from piling up, so a failure depends on
        // this input and not on earlier ones.
        restore (processor, seedState);
        const auto before = snapshotOf (processor);

        // Mostly damaged XML in an intact wrapper (so the parser sees it), sometimes a damaged wrapper.
        const auto input = mutator.random.nextInt (5) == 0 ? mutator.mutate (seedState)
                                                           : wrap (mutator.mutate (seedText).toString());
        restore (processor, input);

        // The test decides for itself whether the input counts as a state: it must parse and have
        // the right root tag.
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
        // Must hold before the switch below, since 1 - active names the other slot only for 0 and
        // 1.
        ASSERT_TRUE (active == 0 || active == 1);
        // The range check sees the parameters as they currently stand, so the other slot is
        // brought in to be checked as well.
        ab.switchTo (1 - active);
        ASSERT_TRUE (allParametersFiniteAndInRange (processor)) << "input " << i << " after A/B switch";

        // Whatever was accepted saves again as a state that restores.
        const auto resaved = save (processor);
        ASSERT_NE (xmlOf (resaved), nullptr) << "input " << i;
    }

    std::cout << "[ fuzz     ] host states tried: " << iterations << ", parsed as states: " << parsed << std::endl;
    // If no input parsed, the run would have tested rejection alone.
    EXPECT_GT (parsed, 0);
}
