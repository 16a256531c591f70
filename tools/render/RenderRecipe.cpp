/*
 * Turns the parsed options into one fixed setup, rehearses it once and then replays it on other
 * processors. prepare() copies the options, loads the state and key files into members and runs
 * applyChecked() on a throwaway processor, which brings up unusable values and notices early.
 * apply() runs the same applyChecked() without notices, and keyFor() fits the loaded key to one
 * input. Both read what prepare() stored, so prepare() has to come first.
 */
#include "RenderRecipe.h"

#include "RenderJob.h"
#include "StateNotices.h"

#include "kelvo/presets/SafeXml.h"
#include "ploom/plugin/PloomProcessor.h"

namespace ploom::render
{

juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String RenderRecipe::prepare (const RenderOptions& options, juce::StringArray& notices)
{
    preset = options.preset;
    // The order is kept because a later entry for the same ID overwrites an earlier one. That is
    // why the demo's values go in at the front: a user's own attack=20 still beats the demo's 60.
    settings = options.settings;
    bypass = options.bypass;
    delta = options.delta;
    match = options.match;
    listen = options.listen;

    // The demo's own settings, unless a preset or a state says otherwise.
    if (options.demo && options.preset.isEmpty() && options.state.isEmpty())
        settings.insert (settings.begin(), { { "attack", "60" }, { "sustain", "-40" }, { "clip", "on" }, { "clipGuard", "on" } });

    if (options.state.isNotEmpty())
    {
        const auto file = resolvePath (options.state);
        // A non-empty stateName is also what tells applyChecked() that there is a state to
        // restore. Here the bytes are only loaded; whether they are a state is checked there.
        stateName = file.getFileName();

        if (! file.existsAsFile() || ! file.loadFileAsData (state))
            return "cannot read state file " + file.getFullPathName();
    }

    if (options.key.isNotEmpty())
    {
        const auto file = resolvePath (options.key);
        keyName = file.getFileName();

        if (auto error = readAudioFile (file, keyAudio); error.isNotEmpty())
            return "key: " + error;
    }

    ploom::PloomProcessor trial;

    if (auto error = applyChecked (trial, &notices); error.isNotEmpty())
        return error;

    // Asked of the trial processor, since a state, a preset or a --set may each have chosen the
    // key source. getValue() is normalised to 0..1, so 0.5 splits the two choices.
    const auto external = trial.getParameterTree().getParameter (ParameterTable::key.id)->getValue() >= 0.5f;

    if (hasKey() && ! external)
        notices.add ("--key " + keyName + " is not used while Key is Internal (add --set key=External)");
    else if (! hasKey() && external)
        notices.add ("Key is External but no --key file is given: the detector hears the input");

    return {};
}

juce::String RenderRecipe::keyFor (double sampleRate, int numSamples, juce::AudioBuffer<float>& key) const
{
    // Compared exactly, because the samples are copied one for one below: a 44100 Hz key beside a
    // 48000 Hz input would run too fast.
    if (keyAudio.sampleRate != sampleRate)
        return "the key " + keyName + " is at " + juce::String (keyAudio.sampleRate, 0) + " Hz and the input at "
               + juce::String (sampleRate, 0) + " Hz: they must match";

    const auto& source = keyAudio.audio;
    key.setSize (source.getNumChannels(), numSamples);
    // setSize() does not promise silence, so the padding comes from this clear. A key of 1000
    // samples for an input of 1500 leaves the last 500 at zero.
    key.clear();

    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        key.copyFrom (ch, 0, source, ch, 0, juce::jmin (numSamples, source.getNumSamples()));

    return {};
}

void RenderRecipe::apply (PloomProcessor& processor) const
{
    // The result is dropped because prepare() has already run these steps with the same data.
    applyChecked (processor, nullptr);
}

juce::String RenderRecipe::applyChecked (PloomProcessor& processor, juce::StringArray* notices) const
{
    // Each layer overwrites the one before, so the order decides who wins: Init, state, preset,
    // settings, then the switches.
    processor.getPresetManager().loadInit();
    processor.startsAfterSilence = true;

    if (stateName.isNotEmpty())
    {
        const auto xml = kelvo::SafeXml::fromBinary (state.getData(), (int) state.getSize());

        // Checked before the restore, as setStateInformation() returns nothing that could report a
        // failure.
        if (xml == nullptr || xml->getTagName() != processor.getProductInfo().stateTag)
            return stateName + " is not a saved state of this plug-in";

        processor.setStateInformation (state.getData(), (int) state.getSize());

        // Taken before the preset and the settings run, while the processor still holds the values
        // that the restore gave it.
        if (notices != nullptr)
            notices->addArray (StateNotices::afterRestore (*xml, processor, stateName));
    }

    if (preset.isNotEmpty() && ! processor.getPresetManager().loadPresetByName (preset))
        return "no preset named '" + preset + "' (see --list-presets)";

    for (const auto& [id, value] : settings)
    {
        const auto setting = RenderJob::applySetting (processor, id, value);

        if (setting.error.isNotEmpty())
            return setting.error;

        if (notices != nullptr && setting.notice.isNotEmpty())
            notices->add (setting.notice);
    }

    // The same switches the editor's chips set.
    if (bypass)
        RenderJob::applySetting (processor, "bypass", "on");

    // These three are written even when false. Bypass above is only ever switched on, so one that
    // came from a state or a --set stays without the flag.
    processor.deltaOn = delta;
    processor.setMatchOn (match);
    processor.listenOn = listen;
    return {};
}

} // namespace ploom::render
