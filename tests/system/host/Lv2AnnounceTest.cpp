// What an LV2 host hears of the plug-in's parameter values, through lilv, the library Ardour,
// Carla and jalv load LV2 plug-ins with. A host shows a patch:writable parameter at the value
// the plug-in tells it (patch:Set on the output port): every parameter must be told after
// instantiation, after a state restore (a reopened project, a preset chosen in the host's menu)
// and when the host asks (patch:Get), whether or not it changed.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
    const char* const pluginUri = "https://www.vantrel-engineering.com/plugins/orvane-transient";
    constexpr uint32_t blockSize = 256;
    constexpr size_t atomCapacity = 1 << 16;

    class UridMap
    {
    public:
        LV2_URID map (const char* uri)
        {
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return (LV2_URID) i + 1;

            uris.emplace_back (uri);
            return (LV2_URID) uris.size();
        }

        const char* unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

        LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
        LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID u) { return static_cast<UridMap*> (h)->unmap (u); } };

    private:
        std::vector<std::string> uris;
    };

    // The plug-in as a host runs it: instantiated through lilv with the features JUCE's wrapper
    // needs, every port connected, the key input to silence.
    class LilvHostedPlugin
    {
    public:
        LilvHostedPlugin()
        {
            setenv ("LV2_PATH", PLOOM_LV2_BUNDLE_DIR "/..", 1);
            world = lilv_world_new();
            lilv_world_load_all (world);
            auto* uri = lilv_new_uri (world, pluginUri);
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);

            if (plugin == nullptr)
                return;

            maxBlock = (int32_t) blockSize;
            options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                           urids.map (LV2_ATOM__Int), &maxBlock };
            features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
            instance = lilv_plugin_instantiate (plugin, 48000.0, features.data());

            if (instance == nullptr)
                return;

            const auto ports = lilv_plugin_get_num_ports (plugin);
            audio.assign (ports, std::vector<float> (blockSize, 0.0f));
            controls.assign (ports, 0.0f);
            auto* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
            auto* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);
            auto* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);

            for (uint32_t i = 0; i < ports; ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, i);

                if (lilv_port_is_a (plugin, port, atomPort))
                {
                    auto& sequence = lilv_port_is_a (plugin, port, inputPort) ? input : output;
                    sequence.assign (atomCapacity / sizeof (uint64_t), 0);
                    lilv_instance_connect_port (instance, i, sequence.data());
                    (lilv_port_is_a (plugin, port, inputPort) ? inputIndex : outputIndex) = i;
                }
                else if (lilv_port_is_a (plugin, port, audioPort))
                {
                    lilv_instance_connect_port (instance, i, audio[i].data());
                }
                else
                {
                    controls[i] = 1.0f; // the "enabled" port: not bypassed
                    lilv_instance_connect_port (instance, i, &controls[i]);
                }
            }

            lilv_node_free (atomPort);
            lilv_node_free (inputPort);
            lilv_node_free (audioPort);
            lilv_instance_activate (instance);
        }

        ~LilvHostedPlugin()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }

            lilv_world_free (world);
        }

        bool isLoaded() const { return instance != nullptr && inputIndex >= 0 && outputIndex >= 0; }

        // One run, with a patch:Get in the input when asked; returns the parameter values the
        // plug-in told the host in it, by parameter ID.
        std::map<std::string, float> run (bool askForValues = false)
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &urids.mapFeature);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), atomCapacity);
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);

            if (askForValues)
            {
                LV2_Atom_Forge_Frame get;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &get, 0, urids.map (LV2_PATCH__Get));
                lv2_atom_forge_pop (&forge, &get);
            }

            lv2_atom_forge_pop (&forge, &sequence);

            // The output's capacity, as hosts hand it over.
            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
            out->atom.type = urids.map (LV2_ATOM__Chunk);
            out->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));

            lilv_instance_run (instance, blockSize);

            std::map<std::string, float> told;
            const auto prefix = std::string (pluginUri) + ":";

            LV2_ATOM_SEQUENCE_FOREACH (out, event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (object->body.otype != urids.map (LV2_PATCH__Set))
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);

                if (property != nullptr && value != nullptr && value->type == urids.map (LV2_ATOM__Float))
                    if (const auto* name = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
                        if (std::string (name).rfind (prefix, 0) == 0)
                            told[std::string (name).substr (prefix.size())] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }

            return told;
        }

        // Applies the bundle's preset with this label, as a host's preset menu does.
        bool applyPreset (const std::string& label)
        {
            auto* uri = lilv_new_uri (world, pluginUri);
            auto* labelUri = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
            auto* presetUri = lilv_new_uri (world, "http://lv2plug.in/ns/ext/presets#Preset");
            auto* presets = lilv_plugin_get_related (plugin, presetUri);
            auto applied = false;

            LILV_FOREACH (nodes, i, presets)
            {
                const auto* preset = lilv_nodes_get (presets, i);
                lilv_world_load_resource (world, preset);
                auto* labels = lilv_world_find_nodes (world, preset, labelUri, nullptr);

                if (labels != nullptr && lilv_nodes_size (labels) > 0 && label == lilv_node_as_string (lilv_nodes_get_first (labels)))
                {
                    if (auto* state = lilv_state_new_from_world (world, &urids.mapFeature, preset))
                    {
                        lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
                        lilv_state_free (state);
                        applied = true;
                    }
                }

                lilv_nodes_free (labels);
            }

            lilv_nodes_free (presets);
            lilv_node_free (presetUri);
            lilv_node_free (labelUri);
            lilv_node_free (uri);
            return applied;
        }

    private:
        UridMap urids;
        LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
        LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
        int32_t maxBlock = 0;
        LV2_Options_Option options[2] {};
        LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        std::vector<const LV2_Feature*> features;

        LilvWorld* world = nullptr;
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;
        std::vector<std::vector<float>> audio;
        std::vector<float> controls;
        std::vector<uint64_t> input, output; // 64-bit words: atoms are 8-byte aligned
        int inputIndex = -1, outputIndex = -1;
    };

    // Every parameter at its default, in plain values.
    const std::map<std::string, float> defaults { { "attack", 0.0f },     { "sustain", 0.0f },   { "speed", 15.0f },
                                                  { "length", 250.0f },   { "clip", 0.0f },      { "mix", 100.0f },
                                                  { "output", 0.0f },     { "lookahead", 0.0f }, { "clipGuard", 0.0f },
                                                  { "focusLow", 20.0f },  { "focusHigh", 20000.0f }, { "key", 0.0f },
                                                  { "stereo", 0.0f },     { "bypass", 0.0f } };

    // What the plug-in tells the host over a few runs (a restore made on the host's thread may
    // finish on the plug-in's message thread a moment later), the last word for each parameter.
    std::map<std::string, float> toldOver (LilvHostedPlugin& plugin, bool askFirst = false)
    {
        auto told = plugin.run (askFirst);

        for (int i = 0; i < 5; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (40));

            for (const auto& [id, value] : plugin.run())
                told[id] = value;
        }

        return told;
    }

    void expectTold (const std::map<std::string, float>& told, const std::map<std::string, float>& expected)
    {
        for (const auto& [id, value] : expected)
        {
            const auto it = told.find (id);
            ASSERT_NE (it, told.end()) << id << " was not told";
            EXPECT_NEAR (it->second, value, 1.0e-3f * std::max (1.0f, std::abs (value))) << id;
        }
    }
} // namespace

TEST (LilvHostedLv2, HostIsToldEveryValueOnInstantiationAfterAPresetAndWhenItAsks)
{
    LilvHostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << "lilv cannot run the built bundle";

    expectTold (toldOver (plugin), defaults);
    EXPECT_TRUE (toldOver (plugin).empty()) << "told again with nothing changed";

    // Snare Crack: the values it changes and, told as well, the ones it leaves at defaults.
    ASSERT_TRUE (plugin.applyPreset ("Snare Crack"));
    auto snareCrack = defaults;
    snareCrack["attack"] = 60.0f;
    snareCrack["speed"] = 6.0f;
    snareCrack["clip"] = 1.0f;
    snareCrack["output"] = -2.5f;
    expectTold (toldOver (plugin), snareCrack);

    expectTold (toldOver (plugin, true), snareCrack);
}
