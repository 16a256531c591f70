#pragma once

#include "kelvo/processor/KelvoProcessor.h"

namespace kelvo::test
{

// A product for exercising the output stage: it delays its input by its latency (so that a
// gain of 1 makes it neutral), applies a gain, and counts the base's calls.
class ShaperStandIn : public KelvoProcessor
{
public:
    ShaperStandIn() : KelvoProcessor (layout(), "StandIn", {}) {}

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
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount", 0.0f, 1.0f, 0.5f));
        return l;
    }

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
