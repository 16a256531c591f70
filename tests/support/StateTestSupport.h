#pragma once

#include "kelvo/presets/SafeXml.h"

#include "kelvo/processor/KelvoProcessor.h"
#include "support/PlainParameters.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

// Small helpers for the state and A/B tests: plain-value access and host-state blobs.
namespace statetest
{

using kelvo::test::editPlain;
using kelvo::test::param;
using kelvo::test::plainOf;
using kelvo::test::setPlain;

inline juce::MemoryBlock save (kelvo::KelvoProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restore (kelvo::KelvoProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return kelvo::SafeXml::fromBinary (block.getData(), (int) block.getSize());
}

// XML text in the wrapper hosts store: magic number, length, text, terminating zero.
inline juce::MemoryBlock wrap (const juce::MemoryBlock& xmlBytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlBytes.getSize() + 1);
    out.write (xmlBytes.getData(), xmlBytes.getSize());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock wrap (const juce::String& xmlText)
{
    return wrap (juce::MemoryBlock (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()));
}

// Counts every change made to a value tree.
struct TreeChanges : juce::ValueTree::Listener
{
    explicit TreeChanges (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~TreeChanges() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++count; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++count; }
    void valueTreeRedirected (juce::ValueTree&) override { ++count; }

    juce::ValueTree tree;
    int count = 0;
};

// Runs fn on a thread of its own, as a host's autosave or undo-point thread would, and waits.
template <typename Fn>
void onHostThread (Fn&& fn)
{
    std::thread host (std::forward<Fn> (fn));
    host.join();
}

// Everything a restore could change: the live tree (parameters and properties) and the A/B store.
inline juce::String snapshotOf (kelvo::KelvoProcessor& p)
{
    return p.getParameterTree().copyState().toXmlString() + p.getABCompare().createStateElement().toXmlString();
}

inline bool allParametersFiniteAndInRange (kelvo::KelvoProcessor& p)
{
    for (auto* raw : p.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (raw);
        const auto v = r->getValue();
        const auto plain = r->convertFrom0to1 (v);

        if (! std::isfinite (v) || v < 0.0f || v > 1.0f || ! std::isfinite (plain))
            return false;
    }

    return true;
}

} // namespace statetest
