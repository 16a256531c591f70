#pragma once

// The factory presets for a CLAP host's own browser (Bitwig's, REAPER's): a preset-discovery
// factory with one provider, which declares the presets as held inside the plug-in and lists
// each with its name (also its load key), description and category. The host then loads one
// through the plug-in's preset-load extension (ClapPlugin).

#include "kelvo/formats/clap/ClapPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace kelvo::clapwrapper
{

// A factory for the plug-in with this descriptor; createProcessor makes a processor to read the
// factory presets from (once, on the first listing), with JUCE initialised.
const clap::PresetDiscoveryFactory* presetDiscoveryFactory (const clap::PluginDescriptor&,
                                                            std::function<std::unique_ptr<juce::AudioProcessor>()> createProcessor);

} // namespace kelvo::clapwrapper
