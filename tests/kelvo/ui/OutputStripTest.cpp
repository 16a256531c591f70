#include "support/UiTestSupport.h"
#include "support/MessagePump.h"
#include "support/PixelDifference.h"
#include "support/RepaintRecording.h"

#include "kelvo/dsp/LevelMeterSource.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/quarn/OutputStrip.h"

#include <cmath>

namespace kelvo::test
{

using quarn::OutputStrip;

namespace
{
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

    void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f);
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f);
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f);
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f);
    }

    bool isClipRed (juce::Colour c)
    {
        return c.getRed() > 150 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue();
    }
} // namespace

class UiOutputStrip : public ProcessorFixture
{
protected:
    UiOutputStrip()
    {
        strip.setSize (76, 440);
        strip.setVisible (true);
    }

    // One block of a steady peak per channel (0 = silence).
    void feed (float left, float right, int numChannels = 2)
    {
        std::vector<float> l (64, 0.0f), r (64, 0.0f);
        l[10] = left;
        r[20] = right;
        const float* channels[] = { l.data(), r.data() };
        source.addBlock (channels, numChannels, 64);
    }

    // Refreshes at 60 Hz for the given time, optionally feeding silence meanwhile.
    void run (double seconds, bool silence = true)
    {
        for (int i = 0; i < juce::roundToInt (seconds * 60.0); ++i)
        {
            if (silence)
                feed (0.0f, 0.0f);
            now += 1.0 / 60.0;
            strip.tick (now);
        }
    }

    void refresh()
    {
        now += 1.0 / 60.0;
        strip.tick (now);
    }

    juce::Image snapshot() { return strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f); }

    LevelMeterSource source;
    Knob output { param ("output"), &processor.getUndoManager(), "Output" };
    OutputStrip strip { source, { &output }, "Output" };
    double now = 100.0;
};

//==============================================================================
TEST_F (UiOutputStrip, FullScaleSampleLatchesItsLampAndHoldsThenFalls)
{
    feed (1.0f, 0.5f);
    refresh();

    EXPECT_TRUE (strip.getChannel (0).clip);
    EXPECT_FALSE (strip.getChannel (1).clip) << "only the channel that reached full scale";
    EXPECT_EQ (OutputStrip::readoutText (strip.getReadoutDb()), "0.0");
    EXPECT_FLOAT_EQ (strip.getChannel (0).peakHoldDb, 0.0f);

    applySkin (Skin::night, palette().accent);
    const auto image = snapshot();
    auto redAround = [&] (juce::Rectangle<int> area)
    {
        int red = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                red += isClipRed (image.getPixelAt (x, y)) ? 1 : 0;
        return red;
    };

    const auto readout = strip.getReadoutBounds().toNearestInt();
    const auto holdY = juce::roundToInt (strip.meterY (0.0f));
    EXPECT_GT (redAround (readout), 10) << "the readout shows 0.0 in clip red";
    EXPECT_GT (redAround ({ 31, holdY - 1, 13, 2 }), 10) << "a red hold line at full scale";
    EXPECT_GT (redAround ({ 34, 66, 7, 6 }), 10) << "left lamp lit";
    EXPECT_EQ (redAround ({ 54, 66, 7, 6 }), 0) << "right lamp dark";

    // The bar falls at 15 dB/s while the hold stays for 1.5 s, then drops to the bar.
    run (1.0);
    EXPECT_NEAR (strip.getChannel (0).levelDb, -15.0f, 0.3f);
    EXPECT_FLOAT_EQ (strip.getChannel (0).peakHoldDb, 0.0f);
    run (0.45);
    EXPECT_FLOAT_EQ (strip.getChannel (0).peakHoldDb, 0.0f);
    run (0.1);
    EXPECT_NEAR (strip.getChannel (0).peakHoldDb, strip.getChannel (0).levelDb, 0.6f);
    EXPECT_LT (strip.getChannel (0).peakHoldDb, -21.0f);
    EXPECT_TRUE (strip.getChannel (0).clip) << "a lamp stays lit until clicked";
    EXPECT_EQ (OutputStrip::readoutText (strip.getReadoutDb()), "0.0") << "the readout keeps the maximum";
}

TEST_F (UiOutputStrip, MinusThreeDecibelsNeverClips)
{
    const auto level = std::pow (10.0f, -3.0f / 20.0f);

    for (int i = 0; i < 30; ++i)
    {
        feed (level, level);
        refresh();
    }

    EXPECT_FALSE (strip.getChannel (0).clip);
    EXPECT_FALSE (strip.getChannel (1).clip);
    EXPECT_EQ (OutputStrip::readoutText (strip.getReadoutDb()), minus + "3.0");

    const struct
    {
        float db;
        const char* text;
    } texts[] = { { -120.0f, "-" }, { -100.0f, "-" }, { -99.94f, "\xe2\x88\x92" "99.9" }, { -0.04f, "0.0" },
                  { 0.0f, "0.0" }, { 2.46f, "2.5" } };

    for (const auto& t : texts)
        EXPECT_EQ (OutputStrip::readoutText (t.db), juce::String (juce::CharPointer_UTF8 (t.text))) << t.db;
}

TEST_F (UiOutputStrip, SilenceLetsTheBarFallFromMinusTwelveToTheBottomIn3Point2Seconds)
{
    const auto level = std::pow (10.0f, -12.0f / 20.0f);
    feed (level, level);
    refresh();
    EXPECT_NEAR (strip.getChannel (0).levelDb, -12.0f, 0.01f);

    run (3.1);
    EXPECT_GT (strip.getChannel (0).levelDb, -60.0f);
    run (0.15);
    EXPECT_LE (strip.getChannel (0).levelDb, -60.0f);
    EXPECT_NEAR (strip.getReadoutDb(), -12.0f, 0.01f) << "the readout keeps its maximum until clicked";

    // Without any audio arriving (no editor block at all), the bar falls just the same.
    feed (level, level);
    refresh();
    run (3.25, false);
    EXPECT_LE (strip.getChannel (1).levelDb, -60.0f);
}

TEST_F (UiOutputStrip, ClickResetsReadoutLampsAndHoldButNotOnItsKnob)
{
    int resets = 0;
    strip.onReset = [&] { ++resets; };
    feed (1.0f, 1.0f);
    refresh();
    run (0.5);

    // A press on the hosted knob is the knob's.
    const auto onKnob = output.getBounds().getCentre().toFloat();
    EXPECT_EQ (strip.getComponentAt (onKnob.toInt()), &output);

    strip.mouseDown (mouseAt (strip, { 40.0f, 150.0f }));
    EXPECT_EQ (resets, 1);
    EXPECT_EQ (OutputStrip::readoutText (strip.getReadoutDb()), "-");

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_FALSE (strip.getChannel (c).clip);
        EXPECT_FLOAT_EQ (strip.getChannel (c).peakHoldDb, strip.getChannel (c).levelDb) << "the hold stays at the bar";
    }

    // The reset hold is held for 1.5 s like any other.
    const auto held = strip.getChannel (0).peakHoldDb;
    run (1.4);
    EXPECT_FLOAT_EQ (strip.getChannel (0).peakHoldDb, held);
}

TEST_F (UiOutputStrip, MonoSourceMovesBothBars)
{
    feed (0.5f, 0.0f, 1);
    refresh();

    EXPECT_NEAR (strip.getChannel (0).levelDb, -6.02f, 0.01f);
    EXPECT_FLOAT_EQ (strip.getChannel (1).levelDb, strip.getChannel (0).levelDb);
    EXPECT_FLOAT_EQ (strip.getChannel (1).peakHoldDb, strip.getChannel (0).peakHoldDb);
}

TEST_F (UiOutputStrip, LayoutMeterScaleAndKnobs)
{
    expectNear (strip.getReadoutBounds(), { 11.6f, 32.8f, 52.8f, 20.8f });
    expectNear (strip.getMeterBounds(), { 25.6f, 83.2f, 44.0f, 220.0f });
    EXPECT_EQ (output.getBounds(), juce::Rectangle<int> (8, 340, 60, 86));
    EXPECT_EQ (strip.getScaleMarks(), (std::vector<int> { 0, 3, 6, 12, 18, 24, 36, 60 }));

    // 0 dB 4.8 px below the meter's top, -24 dB at 62 % of the travel, -60 and below at the bottom.
    EXPECT_FLOAT_EQ (strip.meterY (0.0f), 88.0f);
    EXPECT_FLOAT_EQ (strip.meterY (3.0f), 88.0f);
    EXPECT_NEAR (strip.meterY (-24.0f), 88.0f + 210.4f * 0.62f, 1.0e-3f);
    EXPECT_FLOAT_EQ (strip.meterY (-60.0f), 298.4f);
    EXPECT_FLOAT_EQ (strip.meterY (-120.0f), 298.4f);

    // The mark sets by meter height in design units (height / 0.8): up to 260, up to 300, beyond.
    const struct
    {
        int stripHeight; // meter height = strip height - 220
        size_t marks;
    } heights[] = { { 428, 5 }, { 429, 8 }, { 460, 8 }, { 461, 10 }, { 900, 10 } };

    for (const auto& h : heights)
    {
        strip.setSize (76, h.stripHeight);
        EXPECT_EQ (strip.getScaleMarks().size(), h.marks) << h.stripHeight;
    }

    strip.setSize (76, 440);

    // Two knobs: the meter shrinks by 101.6 px and the upper knob sits 101.6 px higher.
    Knob mix (param ("mix"), &processor.getUndoManager(), "Mix");
    OutputStrip two (source, { &mix, &output }, "Output");
    two.setSize (76, 440);
    EXPECT_NEAR (two.getMeterBounds().getHeight(), 220.0f - 101.6f, 1.0e-4f);
    EXPECT_EQ (output.getY() - mix.getY(), 102); // 101.6 apart, each rounded
    EXPECT_EQ (output.getBounds(), juce::Rectangle<int> (8, 340, 60, 86));

    // A companion under the Output knob lifts it by 32 px and sits under it.
    juce::Component companion;
    two.setCompanion (&companion, 1);
    EXPECT_EQ (output.getBounds(), juce::Rectangle<int> (8, 308, 60, 86));
    EXPECT_EQ (companion.getBounds(), juce::Rectangle<int> (12, 403, 51, 22));
    EXPECT_NEAR (two.getMeterBounds().getHeight(), 220.0f - 101.6f - 32.0f, 1.0e-4f);

    // Too short for its knobs: an empty meter, not an inverted one, and painting is safe.
    two.setSize (76, 200);
    EXPECT_EQ (two.getMeterBounds().getHeight(), 0.0f);
    two.setCompanion (nullptr, -1);
    EXPECT_TRUE (two.createComponentSnapshot (two.getLocalBounds()).isValid());
}

TEST_F (UiOutputStrip, FinishOrSkinChangeRepaintsTheStaticParts)
{
    // The plate and the scale are kept between refreshes; they must still follow the finish and
    // the skin, giving exactly what a fresh strip shows. (Knobs follow the skin through the
    // editor's look-and-feel change, so they are left out here.)
    output.setVisible (false);
    applySkin (Skin::studio, palette().accent);
    snapshot();

    auto expectSameAsFresh = [&]
    {
        LevelMeterSource otherSource;
        Knob otherKnob { param ("output"), &processor.getUndoManager(), "Output" };
        OutputStrip fresh { otherSource, { &otherKnob }, "Output" };
        otherKnob.setVisible (false);
        fresh.finishProvider = strip.finishProvider;
        fresh.setBounds (strip.getBounds());

        const auto expected = fresh.createComponentSnapshot (fresh.getLocalBounds(), true, 1.0f);
        const auto differing = differingPixels (snapshot(), expected);

        EXPECT_TRUE (differing.isEmpty()) << differing.getBounds().toString();
    };

    strip.finishProvider = [] { return quarn::Finish::black; };
    expectSameAsFresh();
    applySkin (Skin::night, palette().accent);
    expectSameAsFresh();
}

TEST_F (UiOutputStrip, LitBarsCopiedFromTheirLayerAreTheBarsPainted)
{
    // A refresh copies the lit bars' rows from a layer instead of painting their gradients. At
    // every scale, place and bar height the strip must show exactly the pixels painting gives.
    applySkin (Skin::night, palette().accent);
    output.setVisible (false);

    struct Case { float scale; int offset; };

    // Copied at whole scales on whole pixels; elsewhere painted (a copy would round differently).
    for (const auto c : { Case { 1.0f, 0 }, Case { 1.0f, 3 }, Case { 2.0f, 0 }, Case { 2.0f, 1 }, Case { 1.5f, 1 }, Case { 1.25f, 1 },
                          Case { 1.75f, 3 } })
    {
        juce::Component window;
        window.setSize (82, 446);
        window.addAndMakeVisible (strip);
        strip.setBounds (c.offset, c.offset, 76, 440);

        for (const auto& [left, right] : { std::pair { 0.9f, 0.02f }, std::pair { 0.31f, 0.45f }, std::pair { 1.0f, 0.0012f }, std::pair { 0.07f, 0.6f } })
        {
            // New peaks: the bars rise to them or fall towards them.
            feed (left, right);
            now += 1.0;
            strip.tick (now);

            strip.setBarCopying (true);
            const auto copied = window.createComponentSnapshot (window.getLocalBounds(), true, c.scale);
            strip.setBarCopying (false);
            const auto painted = window.createComponentSnapshot (window.getLocalBounds(), true, c.scale);
            const auto differing = differingPixels (copied, painted);

            EXPECT_TRUE (differing.isEmpty()) << "scale " << c.scale << ", offset " << c.offset << ", peaks " << left << " and "
                                              << right << ": " << differing.getBounds().toString();
        }

        strip.setBarCopying (true);
        window.removeChildComponent (&strip);
    }
}

TEST_F (UiOutputStrip, RefreshesRepaintEverythingThatChanged)
{
    // A refresh repaints only the rows a bar's top and the hold marks moved through: painted
    // over the last picture, those areas must give the picture painted whole.
    applySkin (Skin::night, palette().accent);

    for (const auto scale : { 1.0f, 2.0f })
    {
        RepaintRecording recording (strip);
        auto picture = recording.paintWhole (scale);
        int step = 0;

        const auto expectWhole = [&]
        {
            refresh();
            picture = recording.paint (picture, scale, recording.take());
            const auto differing = differingPixels (picture, recording.paintWhole (scale));

            EXPECT_TRUE (differing.isEmpty()) << "scale " << scale << ", refresh " << step << ": " << differing.getBounds().toString();
            ++step;
        };

        // Rising, a full-scale clip, falling slowly under the held marks, the holds dropping
        // after 1.5 s, a jump back up, and silence to the bottom.
        for (const auto& [left, right] : { std::pair { 0.2f, 0.05f }, std::pair { 0.7f, 0.3f }, std::pair { 1.0f, 0.5f } })
        {
            feed (left, right);
            expectWhole();
        }

        for (int i = 0; i < 110; ++i)
        {
            feed (0.0f, 0.0f);

            if (i == 60)
                feed (0.4f, 0.9f);

            expectWhole();
        }

        run (4.0);
        expectWhole();
        strip.resetPeaks();
        picture = recording.paint (picture, scale, recording.take());
    }
}

namespace
{
    // A window that records the area of every paint the strip inside it asks for.
    class PaintRecorder : public juce::Component
    {
    public:
        explicit PaintRecorder (juce::Component& child)
        {
            addAndMakeVisible (child);
            child.setTopLeftPosition (0, 0);
            setSize (child.getWidth(), child.getHeight());
            setOpaque (true);
            addToDesktop (0);
            setVisible (true);
        }

        ~PaintRecorder() override { removeFromDesktop(); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::black);
            areas.add (g.getClipBounds());
            ++paints;
        }

        juce::RectangleList<int> areas;
        int paints = 0;
    };
} // namespace

TEST_F (UiOutputStrip, RefreshRepaintsOnlyTheMeterAndReadoutAndOnlyOnChange)
{
    KELVO_REQUIRE_DISPLAY();
    PaintRecorder window (strip);

    // The window's first paint, then quiet: a slow (sanitized) build may still be drawing it.
    ASSERT_TRUE (runMessagesUntil ([&] { return ! window.areas.isEmpty(); }, 5000));
    for (auto seen = -1; seen != window.paints;)
    {
        seen = window.paints;
        pumpMessages (200);
    }

    // Silence on a quiet meter changes nothing shown: no paint at all.
    window.areas.clear();
    run (0.2);
    pumpMessages (100);
    EXPECT_TRUE (window.areas.isEmpty());

    const auto expected = strip.getRefreshArea();
    EXPECT_EQ (expected, juce::Rectangle<int> (10, 31, 61, 274)) << "the readout, the lamps and the meter, below the caption";

    // A rising level is shown at once. The X server may send a stray expose of the whole
    // window now and then (the sanitized build is slow enough to see one), so the strip gets
    // three tries: a strip that repaints too much does so every time.
    juce::Rectangle<int> painted;

    for (const auto level : { 0.3f, 0.5f, 0.7f })
    {
        window.areas.clear();
        feed (level, level);
        refresh();
        pumpMessages (100);
        painted = window.areas.getBounds();

        if (! painted.isEmpty() && expected.contains (painted))
            break;
    }

    EXPECT_FALSE (painted.isEmpty());
    EXPECT_TRUE (expected.contains (painted)) << painted.toString();
    EXPECT_FALSE (painted.intersects (output.getBounds())) << "the knob is not repainted";

    // A falling level moves the bars; the readout holds its peak, so only the meter repaints.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        window.areas.clear();
        feed (0.05f, 0.05f);
        refresh();
        pumpMessages (100);
        painted = window.areas.getBounds();

        if (! painted.isEmpty() && strip.getMeterArea().contains (painted))
            break;
    }

    EXPECT_FALSE (painted.isEmpty());
    EXPECT_TRUE (strip.getMeterArea().contains (painted)) << painted.toString();
    EXPECT_LT (painted.getHeight(), strip.getMeterArea().getHeight() / 2) << "the rows the tops moved through, not the whole meter";
}

} // namespace kelvo::test
