// Our CLAP host, and so the framework's declarations of the CLAP ABI, against CLAP plug-ins
// nobody here wrote: every binary of Debian's zam-plugins in /usr/lib/clap is loaded, each of
// its plug-ins created, described, activated, run with parameter events in the middle of
// blocks, and its state, where it keeps one, saved and restored through a stream that moves a
// few bytes a call.

#include "ClapHost.h"
#include "kelvo/formats/clap/ClapState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

namespace
{
    namespace clap = kelvo::clap;
    using claphost::ClapBinary;
    using claphost::ClapInstance;

    std::vector<std::string> thirdPartyBinaries()
    {
        std::vector<std::string> paths;
        std::error_code error;

        for (const auto& file : std::filesystem::directory_iterator ("/usr/lib/clap", error))
            if (file.path().extension() == ".clap" && file.path().filename().string().rfind ("Za", 0) == 0)
                paths.push_back (file.path().string());

        std::sort (paths.begin(), paths.end());
        return paths;
    }

    std::string nameOf (const std::string& path)
    {
        return std::filesystem::path (path).stem().string();
    }

    // Runs a few hundred blocks of noise through the plug-in's main ports, at random sizes, with a
    // parameter moved in the middle of some; returns whether the output stayed finite.
    bool playNoise (ClapInstance& plugin, const std::vector<clap::ParamInfo>& params, std::uint32_t maxFrames)
    {
        const auto inPorts = plugin.audioPorts (true), outPorts = plugin.audioPorts (false);
        std::vector<std::vector<std::vector<float>>> inData, outData;
        std::vector<std::vector<float*>> ins, outs;

        for (const auto& port : inPorts)
            inData.emplace_back (port.channelCount, std::vector<float> (maxFrames));
        for (const auto& port : outPorts)
            outData.emplace_back (port.channelCount, std::vector<float> (maxFrames));
        for (auto& port : inData)
        {
            ins.emplace_back();
            for (auto& channel : port)
                ins.back().push_back (channel.data());
        }
        for (auto& port : outData)
        {
            outs.emplace_back();
            for (auto& channel : port)
                outs.back().push_back (channel.data());
        }

        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        claphost::EventList events;

        for (int block = 0; block < 300; ++block)
        {
            const auto frames = 1 + random() % maxFrames;

            for (auto& port : inData)
                for (auto& channel : port)
                    for (std::uint32_t i = 0; i < frames; ++i)
                        channel[i] = noise (random);

            events.clear();

            if (! params.empty() && block % 10 == 5)
            {
                const auto& p = params[(std::size_t) block / 10 % params.size()];

                if ((p.flags & clap::paramIsReadOnly) == 0)
                    events.addParamValue (frames / 2, p.id, p.minValue + (p.maxValue - p.minValue) * 0.5);
            }

            if (plugin.process (ins, outs, frames, events) == clap::processError)
                return false;

            for (const auto& port : outData)
                for (const auto& channel : port)
                    for (std::uint32_t i = 0; i < frames; ++i)
                        if (! std::isfinite (channel[i]))
                            return false;
        }

        return true;
    }

    class ThirdPartyClap : public ::testing::TestWithParam<std::string>
    {
    };
} // namespace

TEST_P (ThirdPartyClap, LoadsDescribesRunsAndRestoresEveryPlugin)
{
    std::string error;
    auto binary = ClapBinary::load (GetParam(), error);
    ASSERT_NE (binary, nullptr) << error;

    const auto descriptors = binary->getDescriptors();
    ASSERT_FALSE (descriptors.empty());

    for (const auto* descriptor : descriptors)
    {
        ASSERT_NE (descriptor, nullptr);
        ASSERT_NE (descriptor->id, nullptr);
        SCOPED_TRACE (descriptor->id);
        EXPECT_TRUE (clap::isCompatible (descriptor->version));
        EXPECT_NE (descriptor->name, nullptr);
        ASSERT_NE (descriptor->features, nullptr);

        ClapInstance plugin (*binary, descriptor->id);
        ASSERT_TRUE (plugin.isValid());

        // Ports and parameters as the ABI lays them out: sane numbers where misread fields
        // (a wrong offset or size) would give garbage.
        const auto outPorts = plugin.audioPorts (false);
        ASSERT_FALSE (outPorts.empty());
        for (const auto& port : outPorts)
        {
            EXPECT_GE (port.channelCount, 1u);
            EXPECT_LE (port.channelCount, 8u);
            EXPECT_LT (std::strlen (port.name), sizeof (port.name));
        }

        const auto params = plugin.params();
        for (const auto& p : params)
        {
            SCOPED_TRACE (p.name);
            EXPECT_TRUE (std::isfinite (p.minValue) && std::isfinite (p.maxValue));
            EXPECT_LE (p.minValue, p.defaultValue);
            EXPECT_LE (p.defaultValue, p.maxValue);
            double value = 0.0;
            EXPECT_TRUE (plugin.paramValue (p.id, value));
            EXPECT_TRUE (value >= p.minValue && value <= p.maxValue) << value;
        }

        ASSERT_TRUE (plugin.activate (48000.0, 1, 512));
        ASSERT_TRUE (plugin.startProcessing());
        EXPECT_TRUE (playNoise (plugin, params, 512));
        plugin.stopProcessing();
        plugin.deactivate();

        // The state, where the plug-in keeps one (zam-plugins without one leave the host to
        // keep their parameters), into a fresh instance, which saves it the same again.
        if (plugin.extension (clap::stateExtensionId) != nullptr)
        {
            std::vector<std::uint8_t> state, again;
            ASSERT_TRUE (plugin.saveState (state));
            ClapInstance restored (*binary, descriptor->id);
            ASSERT_TRUE (restored.loadState (state, 7));
            ASSERT_TRUE (restored.saveState (again));
            EXPECT_EQ (state, again);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (ZamPlugins, ThirdPartyClap, ::testing::ValuesIn (thirdPartyBinaries()),
                          [] (const auto& info) { return nameOf (info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (ThirdPartyClap);
