/*
 * Supplies the table of built-in presets that the processor's constructor hands to its base class.
 * An entry holds a name, a category, pairs of parameter id and value, and a description that may
 * be empty. The ids come from ParameterTable, the same rows createLayout builds the parameters
 * from, so a changed id reaches both places together. The table is built while the base's
 * arguments are being evaluated, before any member of the processor is constructed, so the code
 * here must not read params, the engine or other members.
 */
#include "ploom/plugin/PloomProcessor.h"

namespace ploom
{

// The built-in presets, in list order. Each stores only what it changes from the defaults;
// loading one first returns every parameter except "bypass" to its default.
std::vector<kelvo::FactoryPreset> PloomProcessor::createFactoryPresets()
{
    namespace t = ParameterTable;

    // Values are in the units the engine reads, not normalised: milliseconds for speed and length,
    // hertz for the focus, dB for output, and 1 for a switch that is on. Output -2 in "Punchier
    // Kick" becomes a factor of 10^(0.05 * -2), about 0.79. A default in ParameterTable is part of
    // the sound of each preset that leaves it out: "Soften Picking" names only attack and speed,
    // so a new default for sustain would change it. No preset names lookahead, so loading one over
    // a different lookahead also moves the latency.
    return {
        { "Punchier Kick", "Drums",
          { { t::attack.id, 50.0f }, { t::sustain.id, -15.0f }, { t::speed.id, 10.0f }, { t::clip.id, 1.0f }, { t::output.id, -2.0f } },
          "" },
        { "Snare Crack", "Drums",
          { { t::attack.id, 60.0f }, { t::speed.id, 6.0f }, { t::clip.id, 1.0f }, { t::output.id, -2.5f } },
          "" },
        { "Tighter Room", "Drums",
          { { t::sustain.id, -60.0f }, { t::length.id, 300.0f } },
          "" },
        { "Fat Sustain", "Drums",
          { { t::attack.id, -10.0f }, { t::sustain.id, 50.0f }, { t::length.id, 400.0f }, { t::clip.id, 1.0f } },
          "" },
        { "Hi-Hat Tighten", "Drums",
          { { t::attack.id, 10.0f }, { t::sustain.id, -35.0f }, { t::speed.id, 6.0f }, { t::length.id, 150.0f } },
          "Shortens the ring of a hi-hat and keeps the stick click: more attack, less sustain." },
        { "Tom Boom", "Drums",
          { { t::attack.id, 20.0f }, { t::sustain.id, 40.0f }, { t::length.id, 350.0f }, { t::output.id, -1.0f } },
          "Longer, fuller toms: more attack, a lot more sustain (350 ms)." },
        { "Soften Picking", "Guitar",
          { { t::attack.id, -45.0f }, { t::speed.id, 20.0f } },
          "" },
        { "Bass Definition", "Bass",
          { { t::attack.id, 35.0f }, { t::sustain.id, -10.0f }, { t::speed.id, 20.0f }, { t::clip.id, 1.0f } },
          "" },
        { "Soften Plosives", "Vocals",
          { { t::attack.id, -55.0f }, { t::speed.id, 12.0f }, { t::output.id, 1.0f } },
          "Rounds off the sudden start of every p, b and t on a vocal. Less pop, same words." },
        { "Acoustic Pluck", "Guitar",
          { { t::attack.id, 35.0f }, { t::sustain.id, -30.0f }, { t::speed.id, 12.0f }, { t::length.id, 200.0f }, { t::clip.id, 1.0f }, { t::output.id, -1.0f } },
          "More pick attack and a little less ring on a strummed or picked acoustic: it cuts through a mix "
          "and leaves room for other instruments." },
        { "Bass Sustain Lift", "Bass",
          { { t::sustain.id, 50.0f }, { t::speed.id, 25.0f }, { t::length.id, 500.0f } },
          "Longer, fuller bass notes without touching their start: good for a short or plucked bass that "
          "dies away too fast." },
        { "Mix Bus Punch", "Mastering",
          { { t::attack.id, 10.0f }, { t::sustain.id, -3.0f }, { t::speed.id, 20.0f }, { t::length.id, 300.0f }, { t::output.id, -0.5f } },
          "A small lift of the drums' impact on a whole mix. Gentle by design: meant for a final polish, "
          "not for fixing a mix." },
        { "Swell Pad", "Creative",
          { { t::attack.id, -70.0f }, { t::sustain.id, 60.0f }, { t::speed.id, 40.0f }, { t::length.id, 800.0f }, { t::output.id, 3.0f } },
          "Turns hard hits into soft swells with a long bloom. Try it on plucks, chords or a drum loop for "
          "a reverse-like feel." },
        // Added in 1.1: the detector's focus at work.
        { "Snare Without Hats", "Drums",
          { { t::attack.id, 50.0f }, { t::sustain.id, -20.0f }, { t::speed.id, 8.0f }, { t::clip.id, 1.0f }, { t::output.id, -2.0f },
            { t::focusLow.id, 150.0f }, { t::focusHigh.id, 3000.0f } },
          "A harder snare crack on a snare mic that hears the hi-hat too: the detector listens only to the "
          "snare's body (150 Hz to 3 kHz), so the hats neither trigger nor get shaped." },
        { "Kick-Led Bus", "Drums",
          { { t::attack.id, 35.0f }, { t::sustain.id, -15.0f }, { t::speed.id, 12.0f }, { t::length.id, 300.0f },
            { t::output.id, -1.0f }, { t::focusHigh.id, 150.0f } },
          "Punch for a whole drum bus, timed by the kick: the detector hears only what lies below 150 Hz." },
        { "Hi-Hat Focus", "Drums",
          { { t::attack.id, 20.0f }, { t::sustain.id, -40.0f }, { t::speed.id, 4.0f }, { t::length.id, 120.0f },
            { t::focusLow.id, 6000.0f } },
          "Tighter hats on an overhead or a loop: the detector hears only the cymbals above 6 kHz, so the "
          "kick and snare leave their ring alone." },
    };
}

} // namespace ploom
