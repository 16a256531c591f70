#pragma once

#include "kelvo/processor/KelvoProcessor.h"

#include <gtest/gtest.h>

// Parameter access in plain values (ms, dB, %), as presets and saved states store them.
namespace kelvo::test
{

inline juce::RangedAudioParameter& param (KelvoProcessor& p, const juce::String& id)
{
    auto* result = p.getParameterTree().getParameter (id);
    EXPECT_NE (result, nullptr) << id;
    return *result;
}

inline float plainOf (KelvoProcessor& p, const juce::String& id)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValue());
}

// A change as automation makes it: no gesture.
inline void setPlain (KelvoProcessor& p, const juce::String& id, float plain)
{
    auto& r = param (p, id);
    r.setValueNotifyingHost (r.convertTo0to1 (plain));
}

// A change as a knob makes it: inside a gesture.
inline void editPlain (KelvoProcessor& p, const juce::String& id, float plain)
{
    auto& r = param (p, id);
    r.beginChangeGesture();
    r.setValueNotifyingHost (r.convertTo0to1 (plain));
    r.endChangeGesture();
}

} // namespace kelvo::test
