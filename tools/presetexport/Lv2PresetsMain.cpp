// ploom-lv2-presets <bundle folder>: puts the factory presets into the built LV2 bundle, so that
// hosts list them in their own preset menus. presets.ttl holds each preset's label and the
// state the plug-in itself saves once the preset is loaded (applying it in a host equals
// loading it in the editor, the preset's name included); manifest.ttl lists them beside JUCE's
// own entries. The build runs it after JUCE has written the bundle's description.

#include "FactoryStates.h"
#include "ploom/plugin/PloomProcessor.h"

#include <iostream>

namespace
{
    // Where JUCE's LV2 wrapper keeps the plug-in's whole state, base64 encoded.
    const juce::String stateKey = juce::String (JucePlugin_LV2URI) + ":StateString";
    const juce::String manifestMark = "# Factory presets, written by ploom-lv2-presets";

    juce::String presetUri (const juce::String& name)
    {
        juce::String slug;

        for (auto c : name.toLowerCase())
            slug << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("-"));

        while (slug.contains ("--"))
            slug = slug.replace ("--", "-");

        return juce::String (JucePlugin_LV2URI) + ":preset-" + slug.trimCharactersAtEnd ("-");
    }

    juce::String turtleString (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ploom-lv2-presets <bundle folder>\n";
        return 2;
    }

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto manifest = bundle.getChildFile ("manifest.ttl");

    if (! manifest.existsAsFile())
    {
        std::cerr << "ploom-lv2-presets: no manifest.ttl in " << bundle.getFullPathName() << "\n";
        return 1;
    }

    juce::String presets ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n");
    juce::String listing ("\n" + manifestMark + "\n");

    {
        const presetexport::PrivateHome home;
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto factory = ploom::PloomProcessor::createFactoryPresets();

        for (int i = 0; i < (int) factory.size(); ++i)
        {
            const auto uri = "<" + presetUri (factory[(size_t) i].name) + ">";
            presets << uri << "\n"
                    << "\ta pset:Preset ;\n"
                    << "\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n"
                    << "\trdfs:label " << turtleString (factory[(size_t) i].name) << " ;\n"
                    << "\tstate:state [ <" << stateKey << "> " << turtleString (presetexport::stateAfterLoading (i).toBase64Encoding())
                    << " ] .\n\n";
            listing << uri << "\n"
                    << "\ta pset:Preset ;\n"
                    << "\tlv2:appliesTo <" JucePlugin_LV2URI "> ;\n"
                    << "\trdfs:seeAlso <presets.ttl> .\n\n";
        }
    }

    // Written again on every build: JUCE's part of the manifest stays, ours is replaced.
    const auto juceManifest = manifest.loadFileAsString().upToFirstOccurrenceOf ("\n" + manifestMark, false, false);

    if (! bundle.getChildFile ("presets.ttl").replaceWithText (presets) || ! manifest.replaceWithText (juceManifest + listing))
    {
        std::cerr << "ploom-lv2-presets: cannot write into " << bundle.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
