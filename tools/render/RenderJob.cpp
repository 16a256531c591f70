/*
 * Sets parameters from text and runs a whole buffer through a processor in place, block by block.
 * applySetting looks the parameter up with findParameter, then reads the text as a switch, a
 * choice or a number; ParameterText supplies the unclamped number behind the notice. process sets
 * the bus layout, prepares the processor, then feeds it the input followed by silence as long as
 * the latency. Nothing is kept here between calls: settings live in the processor, so they must be
 * applied before process for a render to use them.
 */
#include "RenderJob.h"

#include "ParameterText.h"

#include <cmath>

namespace ploom::render
{

namespace
{
    juce::String knownIds (juce::AudioProcessor& processor)
    {
        juce::StringArray ids;

        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                ids.add (withId->paramID);

        return ids.joinIntoString (", ");
    }
} // namespace

// The ID must match exactly, case included. The pointer belongs to the processor, and nullptr
// means no ranged parameter has that ID.
juce::RangedAudioParameter* RenderJob::findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            return ranged;

    return nullptr;
}

// Every error return comes before any setValueNotifyingHost call, so a rejected text leaves the
// parameter as it was.
RenderJob::Setting RenderJob::applySetting (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText)
{
    auto* parameter = findParameter (processor, id);

    if (parameter == nullptr)
        return { "unknown parameter '" + id + "' (known: " + knownIds (processor) + ")", {} };

    const auto text = valueText.trim().toLowerCase();
    const auto cannotRead = "cannot read '" + valueText + "' as a value for " + id;

    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        if (text == "on" || text == "true" || text == "yes" || text == "1")
            parameter->setValueNotifyingHost (1.0f);
        else if (text == "off" || text == "false" || text == "no" || text == "0")
            parameter->setValueNotifyingHost (0.0f);
        else
            return { cannotRead + " (use on or off)", {} };

        return {};
    }

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // Case is ignored. The index is then normalised over the choices: the second of three is
        // index 1 and becomes 0.5.
        const auto index = choice->choices.indexOf (valueText.trim(), true);

        if (index < 0)
            return { cannotRead + " (use " + choice->choices.joinIntoString (" or ") + ")", {} };

        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        return {};
    }

    // The parameters' parsers read any text; only text with a number in it is a value, or "off"
    // where the parameter has such an end.
    const auto saysOff = text == "off" && (parameter->getText (0.0f, 64) == "Off" || parameter->getText (1.0f, 64) == "Off");

    if (! text.containsAnyOf ("0123456789") && ! saysOff)
        return { cannotRead, {} };

    const ParameterText texts (*parameter);
    // "off" has no plain number behind it, so it yields no range notice.
    const auto plain = saysOff ? std::optional<double>() : texts.plainFrom (valueText);
    const auto normalised = parameter->getValueForText (valueText);

    // plainFrom reports a saturated "1e999" as infinity; the normalised value alone could look
    // like an ordinary range end.
    if ((plain.has_value() && ! std::isfinite (*plain)) || ! std::isfinite (normalised))
        return { cannotRead + ": it is not a finite number", {} };

    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    // The notice quotes the parameter's current value, so it must be built after the value is set.
    return { {}, plain.has_value() ? texts.describeOutOfRange (*plain) : juce::String() };
}

// Working in place holds because output is written back at or before the position already read,
// never ahead of it.
RenderResult RenderJob::process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, double sampleRate,
                                 int blockSize, const Progress& progress, const AfterBlock& afterBlock,
                                 const std::atomic<bool>* cancel, const juce::AudioBuffer<float>* key)
{
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = audio.getNumSamples();

    const auto setOf = [] (int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    const auto channels = setOf (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);

    // Every further input (the key) is off unless a key is given.
    for (int bus = 1; bus < processor.getBusCount (true); ++bus)
        layout.inputBuses.add (bus == 1 && key != nullptr ? setOf (key->getNumChannels()) : juce::AudioChannelSet::disabled());

    processor.setBusesLayout (layout);
    // Key channels follow the main ones in each block; without a key or a second input bus there
    // are none, and *key is never touched.
    const auto numKeyChannels = key != nullptr && processor.getBusCount (true) > 1
                                    ? processor.getChannelCountOfBus (true, 1) : 0;

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    RenderResult result;
    // Read after prepareToPlay, since a processor may settle its latency there.
    result.latencySamples = juce::jmax (0, processor.getLatencySamples());

    // With 1000 samples, a latency of 64 and blocks of 512, total is 1064 and the blocks are 512,
    // 512 and 40 long.
    const auto total = numSamples + result.latencySamples;
    juce::AudioBuffer<float> block (numChannels + numKeyChannels, blockSize);
    juce::MidiBuffer midi;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto lastReport = started;

    for (int position = 0; position < total; position += blockSize)
    {
        if (cancel != nullptr && cancel->load())
        {
            result.cancelled = true;
            break;
        }

        const auto n = juce::jmin (blockSize, total - position);
        block.setSize (numChannels + numKeyChannels, n, false, false, true);
        // Input left for this block: in that example 512, then 488, then 0.
        const auto available = juce::jlimit (0, n, numSamples - position);

        for (int ch = 0; ch < numChannels + numKeyChannels; ++ch)
        {
            // The block still holds the previous output, so it is cleared first; whatever the
            // source cannot fill stays silent, a short key included.
            block.clear (ch, 0, n);
            const auto& source = ch < numChannels ? audio : *key;
            const auto sourceChannel = ch < numChannels ? ch : ch - numChannels;
            const auto fromSource = juce::jmin (available, source.getNumSamples() - position);

            if (fromSource > 0)
                block.copyFrom (ch, 0, source, sourceChannel, position, fromSource);
        }

        processor.processBlock (block, midi);

        if (afterBlock != nullptr)
            afterBlock();

        // Output sample k belongs to input sample k - latency.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            // With latency 64 and blocks of 512, the first block gives its samples 64 to 511 to
            // audio 0 to 447, and the second starts at audio 448. A block wholly inside the
            // latency copies nothing.
            const auto first = juce::jmax (position, result.latencySamples);
            const auto last = position + n;

            if (last > first)
                audio.copyFrom (ch, first - result.latencySamples, block, ch, first - position, last - first);
        }

        if (progress != nullptr)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (now - lastReport > 100.0)
            {
                progress ((double) (position + n) / total);
                lastReport = now;
            }
        }
    }

    result.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    processor.releaseResources();

    // Sent after a cancelled run too, so a progress display can always finish.
    if (progress != nullptr)
        progress (1.0);

    return result;
}

} // namespace ploom::render
