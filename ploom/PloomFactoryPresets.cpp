/*
 * Builds the list of built-in presets as plain data, which the PloomProcessor constructor hands to
 * its base class. Each entry holds a name, a category, pairs of parameter id and value, and a
 * description. The ids must match those registered in createLayout(), and the values are in the
 * parameters' own units and lie inside the ranges given there, such as attack from -100 to 100 and
 * speed from 2 to 60 ms. None of the presets sets "mix", "lookahead" or "clipGuard".
 */
#include "ploom/PloomProcessor.h"

namespace ploom
{

// The built-in presets, in list order. Each stores only what it changes from the defaults;
// loading one first returns every parameter except "bypass" to its default.
std::vector<kelvo::FactoryPreset> PloomProcessor::createFactoryPresets()
{
    // Because unlisted parameters take their defaults, a preset has to be read together with
    // createLayout(): Tighter Room gives sustain -60 % and length 300 ms, and also attack 0 %,
    // speed 15 ms, soft clip off and output 0 dB. A changed default therefore changes each preset
    // that leaves that parameter out. For the switch "clip", 1.0 means on.
    return {
        { "Punchier Kick", "Drums",
          { { "attack", 50.0f }, { "sustain", -15.0f }, { "speed", 10.0f }, { "clip", 1.0f }, { "output", -2.0f } },
          "" },
        { "Snare Crack", "Drums",
          { { "attack", 60.0f }, { "speed", 6.0f }, { "clip", 1.0f }, { "output", -2.5f } },
          "" },
        { "Tighter Room", "Drums",
          { { "sustain", -60.0f }, { "length", 300.0f } },
          "" },
        { "Fat Sustain", "Drums",
          { { "attack", -10.0f }, { "sustain", 50.0f }, { "length", 400.0f }, { "clip", 1.0f } },
          "" },
        { "Hi-Hat Tighten", "Drums",
          { { "attack", 10.0f }, { "sustain", -35.0f }, { "speed", 6.0f }, { "length", 150.0f } },
          "Shortens the ring of a hi-hat and keeps the stick click: more attack, less sustain." },
        { "Tom Boom", "Drums",
          { { "attack", 20.0f }, { "sustain", 40.0f }, { "length", 350.0f }, { "output", -1.0f } },
          "Longer, fuller toms: more attack, a lot more sustain (350 ms)." },
        { "Soften Picking", "Guitar",
          { { "attack", -45.0f }, { "speed", 20.0f } },
          "" },
        { "Bass Definition", "Bass",
          { { "attack", 35.0f }, { "sustain", -10.0f }, { "speed", 20.0f }, { "clip", 1.0f } },
          "" },
        { "Soften Plosives", "Vocals",
          { { "attack", -55.0f }, { "speed", 12.0f }, { "output", 1.0f } },
          "Rounds off the sudden start of every p, b and t on a vocal. Less pop, same words." },
        { "Acoustic Pluck", "Guitar",
          { { "attack", 35.0f }, { "sustain", -30.0f }, { "speed", 12.0f }, { "length", 200.0f }, { "clip", 1.0f }, { "output", -1.0f } },
          "More pick attack and a little less ring on a strummed or picked acoustic: it cuts through a mix "
          "and leaves room for other instruments." },
        { "Bass Sustain Lift", "Bass",
          { { "sustain", 50.0f }, { "speed", 25.0f }, { "length", 500.0f } },
          "Longer, fuller bass notes without touching their start: good for a short or plucked bass that "
          "dies away too fast." },
        { "Mix Bus Punch", "Mastering",
          { { "attack", 10.0f }, { "sustain", -3.0f }, { "speed", 20.0f }, { "length", 300.0f }, { "output", -0.5f } },
          "A small lift of the drums' impact on a whole mix. Gentle by design: meant for a final polish, "
          "not for fixing a mix." },
        { "Swell Pad", "Creative",
          { { "attack", -70.0f }, { "sustain", 60.0f }, { "speed", 40.0f }, { "length", 800.0f }, { "output", 3.0f } },
          "Turns hard hits into soft swells with a long bloom. Try it on plucks, chords or a drum loop for "
          "a reverse-like feel." },
    };
}

} // namespace ploom
