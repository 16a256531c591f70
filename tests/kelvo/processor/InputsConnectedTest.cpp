#include "kelvo/processor/InputsConnected.h"
#include "kelvo/processor/KelvoProcessor.h"

#include <gtest/gtest.h>

namespace
{
    class KeyedProduct : public kelvo::KelvoProcessor
    {
    public:
        KeyedProduct() : KelvoProcessor (layout(), "Test", {}, withSidechain()) {}

        juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    protected:
        void prepareDsp (double, int) override {}
        void processDsp (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*) override {}
        void resetDsp() override {}

    private:
        static Options withSidechain()
        {
            Options o;
            o.sidechain = true;
            return o;
        }

        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout l;
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
            return l;
        }
    };
} // namespace

// The LV2 wrapper reports unconnected inputs: ours take it as "no sidechain", and back.
TEST (InputsConnected, AFrameworkProcessorCountsItsSidechainOnlyWhileConnected)
{
    KeyedProduct processor;
    ASSERT_TRUE (processor.getBus (true, 1)->enable (true));
    ASSERT_TRUE (processor.hasSidechain());

    kelvoInputsConnected (processor, false);
    EXPECT_FALSE (processor.hasSidechain());

    kelvoInputsConnected (processor, true);
    EXPECT_TRUE (processor.hasSidechain());
}

// The wrapper may be given a processor that is not ours: the report must leave it untouched.
TEST (InputsConnected, AnyOtherProcessorIsLeftAlone)
{
    juce::AudioProcessorGraph other;
    const auto before = other.getTotalNumInputChannels();

    kelvoInputsConnected (other, false);
    kelvoInputsConnected (other, true);

    EXPECT_EQ (other.getTotalNumInputChannels(), before);
}
