#pragma once

#include "kelvo/dsp/DelayLine.h"
#include "kelvo/processor/KelvoProcessor.h"

#include <vector>

namespace kelvo::test
{

// The product the framework's tests run: a small transient shaper of the framework's making,
// with the kinds of parameter a real one has (bipolar percentages, times on skewed ranges,
// switches, a level in dB, frequencies with an "Off" end, choices; "bypass" placed in the
// layout and parameters added after it), a few factory presets in two categories, an optional
// key input, and presets in a folder of its own. Its sound is the test's: it delays its input
// by the latency the test asks for (so that a gain of 1 makes it neutral), applies a gain, and
// counts the base's calls.
class ShaperStandIn : public KelvoProcessor
{
public:
    ShaperStandIn();

    // The preset folder in "<Documents>/<vendor>/", apart from any real product's.
    static constexpr const char* presetFolder = "StandIn";
    static std::vector<FactoryPreset> createFactoryPresets();

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    float gain = 1.0f;
    int wantedLatency = 0;
    int processCalls = 0;
    int resetCalls = 0;
    bool stepping = false; // adds a level that climbs each block and restarts from zero on reset
    float offset = 0.0f;

    // The millisecond clock the output stage sees; tests move it to simulate time passing.
    juce::uint32 clockMs = 1000;

    // Changes the latency as a product would from its audio callback.
    void setLatencyNow (int samples)
    {
        wantedLatency = samples;
        setDspLatency (samples);
    }

    void setBypass (bool on) { getParameterTree().getParameter ("bypass")->setValueNotifyingHost (on ? 1.0f : 0.0f); }

protected:
    void prepareDsp (double, int) override
    {
        delay.setSize (2, 65536);
        setDspLatency (wantedLatency);
    }

    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*) override
    {
        ++processCalls;

        if (delay.getDelay() != wantedLatency)
        {
            delay.setDelayNow (wantedLatency);
            setDspLatency (wantedLatency);
        }

        delay.processBlock (main.getArrayOfWritePointers(), main.getNumChannels(), main.getNumSamples());

        for (int ch = 0; ch < main.getNumChannels(); ++ch)
            for (int i = 0; i < main.getNumSamples(); ++i)
                main.setSample (ch, i, main.getSample (ch, i) * gain + offset);

        if (stepping)
            offset = juce::jmin (offset + 0.05f, 0.5f);
    }

    void resetDsp() override
    {
        ++resetCalls;
        delay.reset();
        offset = 0.0f;
    }

    int getDspLatency() const override { return wantedLatency; }
    juce::uint32 currentMilliseconds() const override { return clockMs; }

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    DelayLine delay;
};

// A play head the test moves by hand.
class ManualPlayHead : public juce::AudioPlayHead
{
public:
    bool playing = false;
    juce::int64 samples = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (samples);
        return info;
    }
};

} // namespace kelvo::test
