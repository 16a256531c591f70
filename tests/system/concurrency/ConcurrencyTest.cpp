// A host's threads all at once on the real plug-in: the audio thread processing blocks (and
// changing parameters there, as hosts do), the message thread doing what a user does, and a
// third thread saving (and in one case restoring) the state every 2 ms, as autosave and undo
// points do. scripts/test-tsan.sh runs this under ThreadSanitizer; in the normal build it
// still catches crashes, broken saves and lost settings.

#include "kelvo/params/PlainValue.h"
#include "ploom/plugin/PloomProcessor.h"
#include "support/TestAudio.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    constexpr int blocksPerRun = 10000;
    constexpr int blockSize = 64;
    constexpr double sampleRate = 48000.0;

    juce::MemoryBlock saveOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // A save is whole: the state root with every parameter, readable by the plug-in itself.
    bool isCompleteSave (const juce::MemoryBlock& block, int numParameters)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        if (xml == nullptr || xml->getTagName() != "KELVO_STATE")
            return false;

        int params = 0;
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            params += child->hasAttribute ("value") ? 1 : 0;

        return params == numParameters && xml->getChildByName ("AB_COMPARE") != nullptr;
    }

    void setNormalised (juce::AudioProcessorParameter& p, float value, bool asGesture)
    {
        if (asGesture)
            p.beginChangeGesture();

        p.setValueNotifyingHost (value);

        if (asGesture)
            p.endChangeGesture();
    }

    // States the host hands back: made on the message thread before the threads start, so that
    // every thread may read them.
    std::vector<juce::MemoryBlock> makeStatePool()
    {
        std::vector<juce::MemoryBlock> pool;
        ploom::PloomProcessor source;
        juce::Random random (7);

        for (int i = 0; i < 4; ++i)
        {
            for (auto* p : source.getParameters())
                setNormalised (*p, random.nextFloat(), true);

            source.getPresetManager().step (i + 1);
            source.setUiScale (1.0f + 0.25f * (float) i);
            source.getABCompare().switchTo (i % 2);
            pool.push_back (saveOf (source));
        }

        return pool;
    }

    struct Case
    {
        int channels;
        bool hostRestores;
    };

    class HostThreads : public ::testing::TestWithParam<Case>
    {
    protected:
        void SetUp() override
        {
            const auto set = GetParam().channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            ASSERT_TRUE (processor.setBusesLayout (kelvo::test::layoutFor (processor, set)));
            processor.prepareToPlay (sampleRate, blockSize);
        }

        // The host's audio thread: noise with bursts, and now and then a parameter change made
        // there (hosts deliver automation and edits from their own parameter views that way).
        void audioThread()
        {
            juce::Random random (11);
            juce::AudioBuffer<float> buffer (GetParam().channels, blockSize);
            juce::MidiBuffer midi;
            const char* const automated[] = { "attack", "sustain", "mix", "output", "lookahead", "bypass", "clip" };

            for (int b = 0; b < blocksPerRun; ++b)
            {
                const auto level = random.nextInt (16) == 0 ? 1.0f : 0.1f;

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * level);

                if (random.nextInt (40) == 0)
                    processor.getParameterTree().getParameter (automated[random.nextInt (7)])->setValueNotifyingHost (random.nextFloat());

                processor.processBlock (buffer, midi);

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            ++nonFiniteSamples;

                // Near real time, so that the other threads get to interleave with every stage.
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }

            audioDone = true;
        }

        // The host's autosave: a save every 2 ms, and in one case a restore every third time.
        void hostStateThread()
        {
            const auto numParameters = processor.getParameters().size();

            for (int i = 0; ! audioDone; ++i)
            {
                if (! isCompleteSave (saveOf (processor), numParameters))
                    ++brokenSaves;

                if (GetParam().hostRestores && i % 3 == 0)
                {
                    const auto& state = statePool[(size_t) (i / 3) % statePool.size()];
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                }

                ++hostSaves;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        // The user, on the message thread, between runs of the message loop.
        void userAction (juce::Random& random)
        {
            auto& presets = processor.getPresetManager();
            auto& ab = processor.getABCompare();
            const auto& params = processor.getParameters();

            switch (random.nextInt (12))
            {
                case 0: // a knob turned, or two at once
                case 1:
                {
                    // Two different ones, not bypass: one parameter's gesture never nests in itself.
                    const auto knobs = params.size() - 1;
                    const auto firstIndex = random.nextInt (knobs);
                    auto* first = params[firstIndex];
                    auto* second = params[(firstIndex + 1 + random.nextInt (knobs - 1)) % knobs];
                    first->beginChangeGesture();
                    second->beginChangeGesture();
                    for (int step = 0; step < 4; ++step)
                    {
                        first->setValueNotifyingHost (random.nextFloat());
                        second->setValueNotifyingHost (random.nextFloat());
                    }
                    first->endChangeGesture();
                    second->endChangeGesture();
                    break;
                }
                case 2: setNormalised (*processor.getParameterTree().getParameter ("lookahead"), random.nextFloat(), true); break;
                case 3: presets.loadPreset (random.nextInt ((int) presets.getEntries().size())); break;
                case 4: presets.step (random.nextBool() ? 1 : -1); break;
                case 5: ab.switchTo (1 - ab.getActive()); break;
                case 6: ab.copyToOther(); break;
                case 7: processor.toggleLoudnessCompare(); break;
                case 8: processor.setMatchOn (random.nextBool()); processor.deltaOn = random.nextBool(); break;
                case 9:
                {
                    const auto& state = statePool[(size_t) random.nextInt ((int) statePool.size())];
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                    break;
                }
                case 10: random.nextBool() ? processor.getUndoManager().undo() : processor.getUndoManager().redo(); break;
                default: processor.setUiScale (random.nextBool() ? 1.5f : 1.0f); break;
            }

            // What the editor reads on every frame.
            meterReads += processor.getOutputMeter().take().numChannels > 0 ? 1 : 0;
            ploom::SweepFrame frames[64];
            while (processor.getHitDisplayFeed().read (frames, 64) > 0) {}
            ++userActions;
        }

        const std::vector<juce::MemoryBlock> statePool = makeStatePool();
        ploom::PloomProcessor processor;

        std::atomic<bool> audioDone { false };
        std::atomic<int> nonFiniteSamples { 0 }, brokenSaves { 0 }, hostSaves { 0 };
        int userActions = 0, meterReads = 0;
    };
} // namespace

TEST_P (HostThreads, AudioUserAndHostStateThreadsRunTogetherAndTheLastSaveRestores)
{
    std::thread audio ([this] { audioThread(); });
    std::thread hostState ([this] { hostStateThread(); });

    juce::Random random (3);
    while (! audioDone)
    {
        userAction (random);
        headless::pumpMessages (1);
    }

    audio.join();
    hostState.join();

    // Let what the other threads handed over (a restore, a latency report) arrive.
    headless::pumpMessages (50);

    EXPECT_EQ (nonFiniteSamples.load(), 0);
    EXPECT_EQ (brokenSaves.load(), 0);
    EXPECT_GT (hostSaves.load(), 100);
    EXPECT_GT (userActions, 100);

    // The last save, reopened in a fresh instance, gives the same settings.
    const auto saved = saveOf (processor);
    ploom::PloomProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());

    // Plain values, as the state stores them (a switch keeps whatever raw value it was given).
    for (auto* p : processor.getParameters())
    {
        auto& original = dynamic_cast<juce::RangedAudioParameter&> (*p);
        auto& restored = *reopened.getParameterTree().getParameter (original.paramID);
        const auto& range = original.getNormalisableRange();
        EXPECT_NEAR (kelvo::PlainValue::currentOf (restored), kelvo::PlainValue::currentOf (original), (range.end - range.start) * 1.0e-6f)
            << original.paramID;
    }

    EXPECT_EQ (reopened.getPresetManager().getCurrentName(), processor.getPresetManager().getCurrentName());
    EXPECT_EQ (reopened.getUiScale(), processor.getUiScale());
    EXPECT_EQ (reopened.getABCompare().createStateElement().toXmlString(), processor.getABCompare().createStateElement().toXmlString());

    // The host was told the latency these settings have (as a fresh prepare reports it), and
    // the bypassed output is the input delayed by exactly that.
    reopened.prepareToPlay (sampleRate, blockSize);
    EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return processor.getLatencySamples() == reopened.getLatencySamples(); }))
        << processor.getLatencySamples() << " reported, " << reopened.getLatencySamples() << " wanted";

    setNormalised (*processor.getBypassParameter(), 1.0f, true);
    processor.deltaOn = false;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (GetParam().channels, blockSize);

    for (int b = 0; b < 100; ++b) // past the bypass ramp and any dry-path move
    {
        block.clear();
        processor.processBlock (block, midi);
    }

    const auto latency = processor.getLatencySamples();
    juce::AudioBuffer<float> input (GetParam().channels, blockSize * 64), output (input);
    juce::Random noise (5);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, noise.nextFloat() - 0.5f);

    output.makeCopyOf (input);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, blockSize);
        processor.processBlock (view, midi);
    }

    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = latency; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - latency)) << "channel " << ch << " sample " << i;
}

// A host restoring a project from its own thread while the transport is stopped: no block
// comes to move the latency along, yet the host must hear the restored settings' latency.
TEST (HostThreadRestore, ReportsTheRestoredLatencyWithoutAudio)
{
    ploom::PloomProcessor source;
    setNormalised (*source.getParameterTree().getParameter ("lookahead"), 1.0f, true);
    const auto state = saveOf (source);

    ploom::PloomProcessor reference;
    reference.setStateInformation (state.getData(), (int) state.getSize());
    reference.prepareToPlay (sampleRate, blockSize);

    ploom::PloomProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    ASSERT_NE (processor.getLatencySamples(), reference.getLatencySamples());

    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();

    EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return processor.getLatencySamples() == reference.getLatencySamples(); }))
        << processor.getLatencySamples() << " reported, " << reference.getLatencySamples() << " wanted";
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, HostThreads,
                          ::testing::Values (Case { 1, false }, Case { 2, false }, Case { 1, true }, Case { 2, true }),
                          [] (const auto& testCase) {
                              return std::string (testCase.param.channels == 1 ? "Mono" : "Stereo")
                                     + (testCase.param.hostRestores ? "HostSavesAndRestores" : "HostSaves");
                          });
