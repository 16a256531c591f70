/*
 * Builds the plugin's parameters from the rows of ParameterTable and notes a typed pointer to each
 * one except bypass. A parameter is created as a unique_ptr, passes through kept, which copies its
 * address into PloomParameters, and then goes to the layout, which takes ownership. readSettings
 * later reads through those pointers, so a new parameter needs a table row, a field, a line here
 * and a line there.
 */
#include "ploom/plugin/PloomProcessor.h"

#include "kelvo/params/ParameterFactories.h"

namespace ploom
{

namespace
{
    // Keeps a typed pointer to the parameter before the layout takes it over.
    template <typename Parameter>
    std::unique_ptr<Parameter> kept (std::unique_ptr<Parameter> parameter, Parameter*& pointer)
    {
        // Taken before the return moves the unique_ptr out. The move leaves the object where it
        // is, so the address stays valid for as long as the new owner keeps it.
        pointer = parameter.get();
        return parameter;
    }

    std::unique_ptr<juce::AudioParameterBool> onOff (const ParameterTable::Switch& row)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { row.id, 1 }, row.name, row.defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> choice (const ParameterTable::Choice& row)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { row.id, 1 }, row.name,
                                                             juce::StringArray (row.choices, row.numChoices), row.defaultIndex);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PloomProcessor::createLayout (PloomParameters* typed)
{
    namespace kp = kelvo::params;
    namespace t = ParameterTable;

    // With a null typed the pointers land in this local and are dropped, so the lines below need
    // no null check; the layout still owns the parameters.
    PloomParameters ignored;
    auto& p = typed != nullptr ? *typed : ignored;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The order of these calls is the order of the processor's parameter list, so a line inserted
    // here would shift the index of those after it.
    layout.add (kept (kp::percent (t::attack.id, t::attack.name, t::attack.minimum, t::attack.maximum, t::attack.defaultValue), p.attack));
    layout.add (kept (kp::percent (t::sustain.id, t::sustain.name, t::sustain.minimum, t::sustain.maximum, t::sustain.defaultValue), p.sustain));
    layout.add (kept (kp::timeMs (t::speed.id, t::speed.name, t::speed.minimum, t::speed.maximum, t::speed.defaultValue), p.speed));
    layout.add (kept (kp::timeMs (t::length.id, t::length.name, t::length.minimum, t::length.maximum, t::length.defaultValue), p.length));
    layout.add (kept (onOff (t::clip), p.clip));
    layout.add (kept (kp::percent (t::mix.id, t::mix.name, t::mix.minimum, t::mix.maximum, t::mix.defaultValue), p.mix));
    layout.add (kept (kp::decibels (t::output.id, t::output.name, t::output.minimum, t::output.maximum, t::output.defaultValue, 0.0f), p.output));

    // Lookahead changes the latency, so hosts must not automate it.
    layout.add (kept (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { t::lookahead.id, 1 }, t::lookahead.name,
        juce::NormalisableRange<float> (t::lookahead.minimum, t::lookahead.maximum), t::lookahead.defaultValue,
        juce::AudioParameterFloatAttributes()
            .withAutomatable (false)
            .withStringFromValueFunction ([] (float v, int) { return kp::timeText (v); })
            .withValueFromStringFunction (kp::timeFromText)), p.lookahead));

    layout.add (kept (onOff (t::clipGuard), p.clipGuard));

    // Released parameters end with the framework's "bypass"; later ones follow it.
    layout.add (kelvo::KelvoProcessor::makeBypassParameter());

    layout.add (kept (kp::frequencyHz (t::focusLow.id, t::focusLow.name, t::focusLow.minimum, t::focusLow.maximum,
                                       t::focusLow.defaultValue, t::focusLow.minimum), p.focusLow));
    layout.add (kept (kp::frequencyHz (t::focusHigh.id, t::focusHigh.name, t::focusHigh.minimum, t::focusHigh.maximum,
                                       t::focusHigh.defaultValue, t::focusHigh.maximum), p.focusHigh));
    // readSettings takes index 1 as the external key, so that must stay the row's second choice.
    layout.add (kept (choice (t::key), p.key));
    // The index is cast straight to StereoMode, so the row's choices must stand in the order of
    // the enum.
    layout.add (kept (choice (t::stereo), p.stereo));

    return layout;
}

} // namespace ploom
