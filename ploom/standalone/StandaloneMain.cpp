// The standalone application's entry point: JUCE's own standalone application, behind a command
// line that answers --help and --version before any window or audio device is opened, so that
// both work on a terminal without a display (and the manual page is made from the same text).

#include <juce_events/juce_events.h>

#include <cstring>
#include <iostream>

// Defined by JUCE's standalone client, which creates the application with its window.
juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
const char* const usage =
    "Usage: orvane-transient [--help | --version]\n"
    "\n"
    "Opens Orvane Transient Shaper, the transient shaper by Vantrel Engineering, as an application of its\n"
    "own: it shapes what comes in from the chosen audio input and plays it through the chosen output,\n"
    "with the same editor, parameters and presets as the plug-in.\n"
    "\n"
    "\"Options\" at the top of the window chooses the audio devices, the sample rate and the buffer size,\n"
    "saves the current state to a file or loads one, and resets every setting. The input starts muted,\n"
    "so that a microphone cannot feed back through the speakers: untick \"Mute audio input\" in the audio\n"
    "settings to hear it. The devices and the last state are kept for the next start, in\n"
    "~/.config/Orvane Transient Shaper.settings.\n"
    "\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n";

const char* const version = "orvane-transient " JucePlugin_VersionString "\n"
                            "Copyright (C) 2026 Vantrel Engineering. GNU General Public License version 3.\n";
} // namespace

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::cout << usage;
            return 0;
        }

        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::cout << version;
            return 0;
        }

        // A mistyped option would otherwise open the window as if nothing had been asked.
        std::cerr << "orvane-transient: unknown argument '" << argv[i] << "' (see --help)\n";
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
