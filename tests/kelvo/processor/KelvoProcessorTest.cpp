#include "kelvo/processor/KelvoProcessor.h"
#include "support/ShaperStandIn.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // A product that records what the base hands it, with a latency the test chooses.
    class RecordingProduct : public kelvo::KelvoProcessor
    {
    public:
        RecordingProduct() : KelvoProcessor (layout(), "Test", {}) {}

        juce::AudioProcessorEditor* createEditor() override { return nullptr; }

        int resets = 0;
        int latencyToAnnounce = 0;
        juce::AudioBuffer<float> lastInput;

        void announce (int samples)
        {
            latencyToAnnounce = samples;
            setDspLatency (samples);
        }

    protected:
        void prepareDsp (double, int maximumBlockSize) override
        {
            lastInput.setSize (2, maximumBlockSize);
            setDspLatency (latencyToAnnounce);
        }

        void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*) override
        {
            for (int ch = 0; ch < main.getNumChannels(); ++ch)
                lastInput.copyFrom (ch, 0, main, ch, 0, main.getNumSamples());
        }

        void resetDsp() override { ++resets; }
        int getDspLatency() const override { return latencyToAnnounce; }

    private:
        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout l;
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
            return l;
        }
    };

    juce::AudioProcessor::BusesLayout makeLayout (juce::AudioChannelSet in, juce::AudioChannelSet out,
                                                  juce::AudioChannelSet key = juce::AudioChannelSet::disabled())
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.inputBuses.add (key);
        layout.outputBuses.add (out);
        return layout;
    }
} // namespace

TEST (BusLayouts, AcceptMatchingMonoOrStereoOnly)
{
    kelvo::test::ShaperStandIn processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto off = juce::AudioChannelSet::disabled();

    // The key input: off, mono or stereo, whatever the main layout.
    struct Case { juce::AudioChannelSet in, out, key; bool accepted; };
    const Case cases[] = {
        { mono, mono, off, true },
        { stereo, stereo, off, true },
        { stereo, mono, off, false },
        { mono, stereo, off, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), off, false },
        { off, stereo, off, false },
        { stereo, stereo, mono, true },
        { mono, mono, stereo, true },
        { stereo, stereo, juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.in, c.out, c.key)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << ", key " << c.key.getDescription();
}

TEST (InputSanitising, NonFiniteAndSubnormalBecomeSilenceAndHugeIsLimited)
{
    RecordingProduct product;
    product.prepareToPlay (48000.0, 8);

    juce::AudioBuffer<float> block (2, 8);
    block.clear();
    block.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    block.setSample (0, 1, std::numeric_limits<float>::infinity());
    block.setSample (1, 2, -std::numeric_limits<float>::infinity());
    block.setSample (1, 3, 5.0e6f);
    block.setSample (0, 4, -5.0e6f);
    block.setSample (1, 5, 0.25f);
    block.setSample (0, 6, std::numeric_limits<float>::denorm_min() * 7.0f);

    juce::MidiBuffer midi;
    product.processBlock (block, midi);

    EXPECT_EQ (product.lastInput.getSample (0, 0), 0.0f);
    EXPECT_EQ (product.lastInput.getSample (0, 1), 0.0f);
    EXPECT_EQ (product.lastInput.getSample (1, 2), 0.0f);
    EXPECT_EQ (product.lastInput.getSample (1, 3), 1.0e6f);
    EXPECT_EQ (product.lastInput.getSample (0, 4), -1.0e6f);
    EXPECT_EQ (product.lastInput.getSample (1, 5), 0.25f);
    EXPECT_EQ (std::fpclassify (product.lastInput.getSample (0, 6)), FP_ZERO);
}

// Clean blocks skip the per-sample pass: a value at the edges of what counts as clean, at the
// last sample of an odd-length block, must still be found (or left alone).
TEST (InputSanitising, ValuesAtTheEdgesAnywhereInTheBlock)
{
    struct Case
    {
        float in, out;
    };

    const Case cases[] {
        { 1.0e6f, 1.0e6f },                                                  // the limit itself passes
        { -1000001.0f, -1.0e6f },                                            // just beyond it is limited
        { std::numeric_limits<float>::min(), std::numeric_limits<float>::min() }, // smallest normal passes
        { std::nextafter (std::numeric_limits<float>::min(), 0.0f), 0.0f },   // largest subnormal is silenced
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    constexpr int length = 37;
    RecordingProduct product;
    product.prepareToPlay (48000.0, length);
    juce::MidiBuffer midi;

    for (const auto& c : cases)
    {
        for (const auto position : { 0, 17, length - 1 })
        {
            juce::AudioBuffer<float> block (2, length);
            block.clear();
            block.setSample (1, position, c.in);
            product.processBlock (block, midi);

            EXPECT_EQ (product.lastInput.getSample (1, position), c.out) << c.in << " at " << position;
        }
    }
}

TEST (Latency, ReportedToHostAndTailFollowsIt)
{
    RecordingProduct product;
    EXPECT_EQ (product.getTailLengthSeconds(), 0.0); // never prepared: no sample rate

    product.latencyToAnnounce = 96;
    product.prepareToPlay (48000.0, 256);
    EXPECT_EQ (product.getLatencySamples(), 96);
    EXPECT_DOUBLE_EQ (product.getTailLengthSeconds(), 96.0 / 48000.0);

    // Announced from the audio callback: only published there; the message thread tells the host.
    product.announce (240);
    EXPECT_EQ (product.getLatencySamples(), 96);
    EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return product.getLatencySamples() == 240; }));
    EXPECT_DOUBLE_EQ (product.getTailLengthSeconds(), 240.0 / 48000.0);
}

TEST (DeferredReset, HappensAtTheStartOfTheNextBlockOnly)
{
    RecordingProduct product;
    product.prepareToPlay (44100.0, 64);
    EXPECT_EQ (product.resets, 1); // prepare resets once

    product.reset();
    EXPECT_EQ (product.resets, 1); // nothing happens off the audio thread

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    product.processBlock (block, midi);
    EXPECT_EQ (product.resets, 2);

    product.processBlock (block, midi);
    EXPECT_EQ (product.resets, 2);
}

TEST (HostBehaviour, ProcessingAPreparedPluginAllocatesNothing)
{
    kelvo::test::ShaperStandIn processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> audio (2, 48000);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // This thread plays the audio thread. The processor's own signal thread may allocate when it
    // passes a latency change on to the message thread: that is not the audio thread's doing.
    kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
    kelvo::test::processInBlocks (processor, audio, 512);
    EXPECT_EQ (count.allocations(), 0u);
}
