/*
 * Runs one plug-in processor through five kinds of host behaviour, each repeated over a list of
 * sample rate, block size and channel combinations. A test hands a lambda and its own number to
 * forEachGridPoint, which builds a new HostSession per combination: the constructor sets the
 * layout, randomises the settings and prepares, the destructor releases. Within a session, play
 * fills one reused block, processes it in place and checks the result; the first bad block stops
 * that session's playing for good. Sessions also add to shared totals, which a global test
 * environment prints after the last test.
 */
#include "ploom/plugin/PloomProcessor.h"
#include "support/HostSignal.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

// What plug-in validators do to a plug-in, one check per host behaviour, at every sample rate,
// block size and channel layout a host may choose. PLOOM_FULL_GRID=1 runs every combination;
// otherwise each rate, block size and layout is visited once.
namespace
{
    using kelvo::test::HostSignal;

    struct GridPoint
    {
        double rate;
        int block;
        int channels;
    };

    std::ostream& operator<< (std::ostream& out, const GridPoint& p)
    {
        return out << p.rate << " Hz, blocks of " << p.block << ", " << (p.channels == 1 ? "mono" : "stereo");
    }

    const double rates[] = { 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    const int blockSizes[] = { 1, 2, 7, 16, 64, 128, 256, 441, 512, 1024, 4096, 8192 };

    bool fullGrid()
    {
        const auto* wanted = std::getenv ("PLOOM_FULL_GRID");
        // Unset, empty or starting with 0 keeps the quick grid; other text, even "no", selects the
        // full one.
        return wanted != nullptr && *wanted != 0 && *wanted != '0';
    }

    std::vector<GridPoint> grid()
    {
        std::vector<GridPoint> points;

        if (fullGrid())
        {
            for (auto rate : rates)
                for (auto block : blockSizes)
                    for (auto channels : { 1, 2 })
                        points.push_back ({ rate, block, channels });
        }
        else
        {
            // Twelve points instead of 192. The eight rates wrap round under the twelve block
            // sizes, so index 8 pairs blocks of 441 with 22050 Hz again. Layouts alternate with
            // the index, and as the number of rates is even, a rate keeps its layout when it
            // recurs: 22050 Hz is mono both times.
            for (size_t i = 0; i < std::size (blockSizes); ++i)
                points.push_back ({ rates[i % std::size (rates)], blockSizes[i], i % 2 == 0 ? 1 : 2 });
        }

        return points;
    }

    // Totals over the whole run, reported at the end.
    struct Totals
    {
        int sessions = 0;
        juce::int64 blocks = 0, samples = 0;
    } totals;

    class ReportTotals : public ::testing::Environment
    {
        void SetUp() override { start = std::chrono::steady_clock::now(); }

        void TearDown() override
        {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            std::cout << "validator grid (" << (fullGrid() ? "full" : "quick") << "): " << grid().size() << " grid points, "
                      << totals.sessions << " sessions, " << totals.blocks << " blocks, " << totals.samples << " samples in "
                      << elapsed.count() << " s" << std::endl;
        }

        std::chrono::steady_clock::time_point start;
    };

    // googletest owns the environment and deletes it. Registering it from a global's initialiser
    // puts it in place before main runs the tests.
    [[maybe_unused]] auto* const reportTotals = ::testing::AddGlobalTestEnvironment (new ReportTotals());

    // A plug-in instance as a host holds it: prepared for one grid point, fed block by block.
    // Every block that comes back is checked: finite and free of subnormal numbers.
    class HostSession
    {
    public:
        // The seed depends only on the grid point and the test's number, so a failing session
        // draws the same random values when run again. For 44100 Hz, blocks of 2, stereo and
        // behaviour 1 it is (5777100 + 14 + 2) * 1000 + 1 = 5777116001, which needs 64 bits.
        HostSession (const GridPoint& p, int behaviour)
            : point (p), random ((juce::int64) (p.rate * 131 + p.block * 7 + p.channels) * 1000 + behaviour),
              block (p.channels, p.block)
        {
            const auto set = p.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            // googletest's ASSERT macros return from the function and cannot be used in a
            // constructor, so a refused layout is recorded and the session carries on.
            EXPECT_TRUE (processor.setBusesLayout (kelvo::test::layoutFor (processor, set)));

            randomiseSettings();
            processor.prepareToPlay (p.rate, p.block);
            ++totals.sessions;
        }

        ~HostSession() { processor.releaseResources(); }

        // Everything at random, as after a user's session: bypass, Delta and Match included.
        void randomiseSettings()
        {
            kelvo::test::setRandomParameters (processor, random, true);
            processor.deltaOn = random.nextInt (4) == 0;
            processor.setMatchOn (random.nextBool());
        }

        // Plays the signal for the given time in host blocks; false once a block came back bad.
        bool play (HostSignal signal, double seconds, const std::function<void()>& betweenBlocks = {})
        {
            // Only whole blocks are played, so a run can overshoot: 0.1 s at 22050 Hz is 2205
            // samples, yet blocks of 8192 play 8192. Since failed is never cleared, later calls
            // return false without playing.
            const auto total = (juce::int64) (seconds * point.rate);

            for (juce::int64 done = 0; done < total && ! failed; done += point.block)
            {
                // Called before the block is refilled, so the callback still sees the previous
                // output in it, and changed settings apply to the block about to be processed.
                if (betweenBlocks)
                    betweenBlocks();

                kelvo::test::fillHostSignal (block, signal, position, point.rate, random);
                processBlock (block);
                check (block, signal);
            }

            return ! failed;
        }

        void processBlock (juce::AudioBuffer<float>& buffer)
        {
            processor.processBlock (buffer, midi);
            position += buffer.getNumSamples();
            ++totals.blocks;
            totals.samples += buffer.getNumSamples();
        }

        void check (const juce::AudioBuffer<float>& out, HostSignal signal)
        {
            if (! kelvo::test::allFinite (out))
                fail ("output not finite", signal);
            else if (kelvo::test::hasSubnormals (out))
                fail ("subnormal output", signal);
        }

        void fail (const char* what, HostSignal signal)
        {
            // The position has already moved past the bad block: if the very first block of 512
            // fails, this reports sample 512.
            ADD_FAILURE() << what << " at " << point << ", sample " << position << ", input " << kelvo::test::nameOf (signal)
                          << ", settings " << settingsText();
            failed = true;
        }

        juce::String parameterTexts()
        {
            juce::StringArray texts;
            for (auto* p : processor.getParameters())
                texts.add (p->getName (20) + " " + p->getCurrentValueAsText());
            return texts.joinIntoString (", ");
        }

        juce::String settingsText()
        {
            return parameterTexts() + (processor.deltaOn ? ", Delta on" : ", Delta off") + (processor.matchOn ? ", Match on" : ", Match off");
        }

        const GridPoint point;
        juce::Random random;
        ploom::PloomProcessor processor;
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;
        juce::int64 position = 0;
        bool failed = false;
    };

    // The number only varies the random seed between tests. A run that returns early ends just its
    // own grid point.
    template <typename Behaviour>
    void forEachGridPoint (int behaviour, Behaviour&& run)
    {
        for (const auto& point : grid())
        {
            SCOPED_TRACE (::testing::Message() << point);
            HostSession session (point, behaviour);
            run (session);
        }
    }
} // namespace

TEST (ValidatorGrid, HostPlaysMusicWhileAutomatingEveryParameter)
{
    forEachGridPoint (1, [] (HostSession& s)
    {
        int blocks = 0;
        s.play (HostSignal::noiseBursts, 1.0, [&]
        {
            // Changes settings about every 0.1 s: at 44100 Hz with blocks of 512, 4410 / 512 gives
            // every 8th block. Blocks longer than 0.1 s would give 0, a division by zero in the
            // remainder, hence the minimum of 1.
            if (++blocks % juce::jmax (1, (int) (0.1 * s.point.rate) / s.point.block) == 0)
                s.randomiseSettings();
        });
    });
}

TEST (ValidatorGrid, HostFeedsDamagedAudio)
{
    forEachGridPoint (2, [] (HostSession& s)
    {
        // Noise comes last so that the same instance must still give finite output after the
        // damaged input.
        for (auto signal : { HostSignal::dc, HostSignal::notANumber, HostSignal::infinities, HostSignal::hugeValues,
                             HostSignal::subnormals, HostSignal::noiseBursts })
            if (! s.play (signal, 0.25))
                return;
    });
}

TEST (ValidatorGrid, HostCallsWithZeroSamples)
{
    forEachGridPoint (3, [] (HostSession& s)
    {
        juce::AudioBuffer<float> empty (s.point.channels, 0);

        // Right after prepare, between blocks and after a reset, as some hosts do to flush.
        s.processBlock (empty);
        s.play (HostSignal::noiseBursts, 0.2, [&] { if (s.random.nextInt (3) == 0) s.processBlock (empty); });
        s.processor.reset();
        s.processBlock (empty);
        s.play (HostSignal::noiseBursts, 0.1);
    });
}

TEST (ValidatorGrid, HostRestoresStateBetweenBlocks)
{
    forEachGridPoint (4, [] (HostSession& s)
    {
        juce::MemoryBlock saved;
        s.processor.getStateInformation (saved);
        const auto savedSettings = s.parameterTexts();

        // Project reloads and undo of whole states while the transport runs.
        int blocks = 0;
        s.play (HostSignal::noiseBursts, 0.5, [&]
        {
            // A cycle of three: random settings last for block 3, the saved state returns before
            // block 4, and block 5 runs on unchanged.
            if (++blocks % 3 == 0)
                s.randomiseSettings();
            else if (blocks % 3 == 1)
                s.processor.setStateInformation (saved.getData(), (int) saved.getSize());
        });

        // The loop may have stopped on random settings, so the state is restored once more before
        // comparing. The comparison covers the parameters' displayed texts, not the Delta and
        // Match flags.
        s.processor.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (s.parameterTexts(), savedSettings);
    });
}

TEST (ValidatorGrid, OutputFallsSilentAfterTheInputStops)
{
    forEachGridPoint (5, [] (HostSession& s)
    {
        if (! s.play (HostSignal::noiseBursts, 0.5) || ! s.play (HostSignal::hugeValues, 0.1) || ! s.play (HostSignal::dc, 0.2)
            || ! s.play (HostSignal::silence, 20.0))
            return;

        // Whatever ran before, 20 s of silence later the output is silent: below -120 dBFS.
        float peak = 0.0f;
        // The callback measures the block before the one about to play, starting with the last of
        // the 20 s, so the final block needs the extra measurement after the loop.
        s.play (HostSignal::silence, 0.05, [&] { peak = juce::jmax (peak, kelvo::test::peakOf (s.block)); });
        peak = juce::jmax (peak, kelvo::test::peakOf (s.block));
        EXPECT_LE (peak, 1.0e-6f) << "settings " << s.settingsText();
    });
}
