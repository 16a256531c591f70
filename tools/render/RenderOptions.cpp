/*
 * Turns the command line into a RenderOptions and holds the help text. parse works in two passes:
 * a loop stores each option's value and collects the other arguments as file names, then the
 * combination is checked and the names are handed out as inputs and output. The second pass has to
 * wait for the whole line, because options may stand before or after the files they affect. Every
 * problem comes back as a message, the first one found ending the parse.
 */
#include "RenderOptions.h"

namespace ploom::render
{

// One string literal, printed as it stands. It restates defaults and rules that are enforced
// elsewhere, so a change to an option in parse needs its line here changed too.
const char* RenderOptions::usage()
{
    return "Usage: ploom-render IN OUT [options]\n"
           "  or:  ploom-render IN... --out-dir DIR [--jobs N] [options]\n"
           "  or:  ploom-render --demo OUT [--dry DRY] [options]\n"
           "  or:  ploom-render --list-presets\n"
           "  or:  ploom-render --help | --version\n"
           "\n"
           "Processes IN (WAV, AIFF or FLAC, mono or stereo) through Orvane Transient Shaper and writes OUT at\n"
           "the input's sample rate, aligned sample for sample with IN. Nothing comes before a file's first\n"
           "sample: a hit there is shaped in full. Settings start from the plug-in's defaults; --state, then\n"
           "--preset, then each --set change them.\n"
           "\n"
           "  --set ID=VALUE  set a parameter, written as the plug-in shows it: attack=60, sustain=-30,\n"
           "                  speed=8ms, length=1.5s, clip=on, mix=80, output=-3, lookahead=2, clipGuard=on,\n"
           "                  focusLow=300 (Low Cut of the detector, Hz; off), focusHigh=6k (High Cut; off),\n"
           "                  key=External, stereo=Dual (Linked, Dual or Mid/Side), bypass=off (repeat for\n"
           "                  several); a value outside the range is clamped, with a note\n"
           "  --key FILE      the key input: with --set key=External, the hits of FILE shape IN (a kick shaping\n"
           "                  a bass). FILE must have IN's sample rate, mono or stereo; a shorter FILE is padded\n"
           "                  with silence\n"
           "  --listen        output what the detector hears (the key, or IN, after Low Cut and High Cut)\n"
           "  --preset NAME   start from a factory or user preset (\"Default\" is your saved Default)\n"
           "  --state FILE    start from a plug-in state saved by --save-state\n"
           "  --save-state FILE  write the plug-in state used for the render (to load it again later)\n"
           "  --list-presets  list the factory presets, then your own, and exit\n"
           "  --out-dir DIR   render every IN into DIR under its own name, with the output format's extension\n"
           "                  (DIR is created when missing); the other inputs go on when one fails\n"
           "  --jobs N        with --out-dir: render N files at once (default: one per processor core)\n"
           "  --bits B        16 or 24 (with TPDF dither) or 32f, 32-bit float (the default for WAV)\n"
           "  --format F      wav or flac (default: FLAC when OUT ends in .flac, else WAV); FLAC is 24-bit\n"
           "                  unless --bits 16\n"
           "  --block N       block size in samples (default 512)\n"
           "  --bypass        render with the plug-in bypassed (the latency-compensated dry signal)\n"
           "  --delta         output only what the effect changes (processed minus dry)\n"
           "  --match         level the effect to the loudness of the input\n"
           "  --plot FILE.png  draw input level, output level, applied gain and hits against time\n"
           "  --demo OUT      render a drum loop with Attack +60%, Sustain -40%, Soft Clip and Clip Guard on (any --set\n"
           "                  changes these): recorded drums from Debian's hydrogen-drumkits, else synthesised ones\n"
           "  --dry DRY       with --demo: also write the loop as it was before processing\n"
           "  --help          print this text and exit\n"
           "  --version       print the version and exit\n"
           "\n"
           "Ctrl-C stops at once and leaves no partial file. The exit status is 0 when every file was rendered.\n";
}

// Returns an empty string on success. After an error, options may be partly filled and should not
// be used.
juce::String RenderOptions::parse (const juce::StringArray& args, RenderOptions& options)
{
    // Takes whatever is not an option, in order. Only a leading "--" marks an unknown option, so
    // "-x" lands here as a file name.
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Moves i on, so the loop does not see the value again as an argument. At the end of the
        // line it gives an empty string, which each caller rejects. arg stays bound to the option
        // itself, so messages still name it.
        const auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (arg == "--demo")
            options.demo = true;
        else if (arg == "--set")
        {
            const auto pair = next();
            // Splits at the first '=' only: "a=b=c" gives ID "a" and value "b=c". "=5" is refused
            // for its empty ID, while "mix=" passes here with an empty value. Settings keep their
            // order and their repeats.
            if (! pair.containsChar ('=') || pair.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return "--set needs ID=VALUE, got '" + pair + "'";
            options.settings.emplace_back (pair.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           pair.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (arg == "--block" || arg == "--jobs")
        {
            const auto text = next().trim();
            const auto limit = arg == "--block" ? 65536 : 256;
            // Digits only, so signs and fractions fail. The range is checked on the 64-bit value:
            // 4294967297 is 2^32 + 1 and is refused here, before the conversion to int could wrap
            // it to 1. As 0 is refused too, a jobs value of 0 can mean that the option was not
            // given.
            if (! text.containsOnly ("0123456789") || text.isEmpty() || text.getLargeIntValue() < 1 || text.getLargeIntValue() > limit)
                return arg + " needs a whole number from 1 to " + juce::String (limit) + ", got '" + text + "'";
            (arg == "--block" ? options.blockSize : options.jobs) = text.getIntValue();
        }
        else if (arg == "--preset" || arg == "--state" || arg == "--save-state" || arg == "--dry" || arg == "--out-dir"
                 || arg == "--bits" || arg == "--format" || arg == "--key")
        {
            // A value starting with "--" is taken for the next option, as in "--preset --demo",
            // where the name was forgotten. The chain below ends in saveState as its fallback, so
            // an option added to this branch needs its own test there or its value would be stored
            // as the state file. When an option is repeated, the last value stays.
            const auto value = next();
            if (value.isEmpty() || value.startsWith ("--"))
                return arg + " needs " + (arg == "--preset" ? "a preset name" : arg == "--out-dir" ? "a folder"
                                          : arg == "--bits" ? "16, 24 or 32f" : arg == "--format" ? "wav or flac" : "a file name");
            (arg == "--preset" ? options.preset : arg == "--state" ? options.state : arg == "--dry" ? options.dry
             : arg == "--out-dir" ? options.outDir : arg == "--bits" ? options.bits : arg == "--format" ? options.format
             : arg == "--key" ? options.key : options.saveState) = value;
        }
        else if (arg == "--list-presets")
            options.listPresets = true;
        else if (arg == "--bypass")
            options.bypass = true;
        else if (arg == "--delta")
            options.delta = true;
        else if (arg == "--listen")
            options.listen = true;
        else if (arg == "--match")
            options.match = true;
        else if (arg == "--plot")
        {
            // Follows the same rule for a missing value as the options above.
            options.plot = next();
            if (options.plot.isEmpty() || options.plot.startsWith ("--"))
                return "--plot needs a file name for the picture";
        }
        else if (arg == "--rate")
            return "--rate is not supported: the output always keeps the input's sample rate";
        else if (arg.startsWith ("--"))
            return "unknown option " + arg;
        else
            positional.add (arg);
    }

    // These need no files, so the checks on file counts are skipped. A malformed or unknown option
    // has already returned its error, even next to --help.
    if (options.help || options.version || options.listPresets)
        return {};

    if (options.isBatch())
    {
        if (options.demo)
            return "--demo renders one file: it does not go with --out-dir";

        // Both would need one file per input, but each names just one. The loop lets the two share
        // a message.
        for (const auto* single : { "--plot", "--dry" })
            if ((juce::String (single) == "--plot" ? options.plot : options.dry).isNotEmpty())
                return juce::String (single) + " goes with a single render, not with --out-dir";

        if (positional.isEmpty())
            return "--out-dir needs at least one input file";

        // In a batch every file name is an input, since the outputs are named after them in the
        // folder.
        options.inputs = positional;
        return {};
    }

    // Any value other than 0 was typed by the user.
    if (options.jobs != 0)
        return "--jobs goes with --out-dir";

    // A demo makes its own input, so it takes OUT alone; otherwise IN and OUT are both needed.
    const auto wanted = options.demo ? 1 : 2;

    // Three or more names without --out-dir most likely meant a batch, so that message points to
    // the option.
    if (positional.size() != wanted)
        return options.demo ? "--demo needs exactly one output file"
                            : positional.size() > 2 ? "several inputs need --out-dir DIR" : "needs an input file and an output file";

    if (options.dry.isNotEmpty() && ! options.demo)
        return "--dry goes with --demo (the input file is the dry signal)";

    // inputs stays empty for a demo, and the render must check demo before reading inputs[0].
    if (! options.demo)
        options.inputs.add (positional[0]);

    // OUT is the last name either way: index 0 for a demo, index 1 after IN.
    options.output = positional[wanted - 1];
    return {};
}

} // namespace ploom::render
