#include "FeedFixture.h"
#include "support/MessagePump.h"
#include "support/PixelDifference.h"
#include "support/RepaintRecording.h"

#include "ploom/editor/PloomScreen.h"

namespace kelvo::test
{

namespace
{
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
}

// The screen at the editor's base size.
class Screen : public FeedFixture
{
protected:
    Screen()
    {
        screen.setSize (716, 476);
        screen.setPlotBounds ({ 22, 10, 682, 284 });
    }

    void refresh() override
    {
        now += 1.0 / 60.0;
        screen.tick (now);
    }

    ploom::PloomScreen screen { processor };
    double now = 10.0;
};

TEST_F (Screen, LoneHitAfterSilenceStartsASweepAndMovesTheScaleToIt)
{
    silence (200);
    hitAt (300, -30.0f);
    silence (20);
    refresh();

    EXPECT_TRUE (screen.getRecorder().isSweepFromHit());
    EXPECT_EQ (screen.getRecorder().getColumn (ploom::PloomScreen::hitColumn).hit, 1) << "the hit sits at column 60";
    EXPECT_NEAR (screen.getRecorder().getColumn (ploom::PloomScreen::hitColumn).inputDb, -30.0f, 0.01f);
    EXPECT_EQ (screen.getRecorder().getColumn (59).hit, 0);
    EXPECT_NEAR (screen.getRecorder().getReferenceDb(), -30.0f, 0.1f);
    EXPECT_EQ (screen.getRecorder().getRangeOffset(), 18);
    EXPECT_EQ (screen.getLevelLabels(), juce::StringArray (minus + "18", minus + "30", minus + "42", minus + "54"));
    EXPECT_FLOAT_EQ (screen.levelY (-30.0f), 100.0f + (284.0f - 128.0f) * 12.0f / 48.0f) << "drawn on the -12 dB line";
}

TEST_F (Screen, HintFadesInAfterSilenceAndOutOnAudioOrShaping)
{
    // Opening with Attack and Sustain at zero: the hint starts at once.
    refresh();
    EXPECT_EQ (screen.getRecorder().getHintTarget(), 1.0f);

    frame (-20.0f);
    refresh();
    EXPECT_EQ (screen.getRecorder().getHintTarget(), 0.0f);

    const auto refreshFor = [this] (double seconds)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0)
            refresh();
    };

    // The loud frame was the last one; the feed's release keeps no frame above -90 dB after it.
    refreshFor (1.4);
    EXPECT_EQ (screen.getRecorder().getHintTarget(), 0.0f);
    EXPECT_LT (screen.getRecorder().getHintAlpha(), 0.01f);

    int ticks = 0;

    while (screen.getRecorder().getHintTarget() == 0.0f && ticks++ < 60)
        refresh();

    EXPECT_NEAR ((1 + 84 + ticks) / 60.0, 1.5, 1.0 / 60.0) << "1.5 s after the input fell silent";
    for (int i = 0; i < 15; ++i) // 16 refreshes with the one above: 0.267 s, about one time constant
        refresh();

    EXPECT_NEAR (screen.getRecorder().getHintAlpha(), 1.0f - std::exp (-16.0f / 60.0f / 0.26f), 0.005f);
    refreshFor (3.0);
    EXPECT_EQ (screen.getRecorder().getHintAlpha(), 1.0f);

    setPlain ("attack", 10.0f);
    refreshFor (3.0);
    EXPECT_EQ (screen.getRecorder().getHintAlpha(), 0.0f) << "a non-zero Attack";

    setPlain ("attack", 0.0f);
    setPlain ("sustain", -5.0f);
    refreshFor (3.0);
    EXPECT_EQ (screen.getRecorder().getHintAlpha(), 0.0f) << "a non-zero Sustain";

    setPlain ("sustain", 0.0f);
    refreshFor (1.0);
    EXPECT_GT (screen.getRecorder().getHintAlpha(), 0.9f);
    frame (-60.0f);
    refreshFor (1.0);
    EXPECT_LT (screen.getRecorder().getHintAlpha(), 0.05f) << "audio above -90 dB";
}

TEST_F (Screen, SustainWindowFollowsSpeedAndLength)
{
    hitAt (0, -30.0f);
    silence (20);
    refresh();
    ASSERT_TRUE (screen.getRecorder().isSweepFromHit());

    const struct
    {
        float speed, length;
        int firstColumn, lastColumn; // -1: no window
    } cases[] = { { 15.0f, 250.0f, 90, 310 }, { 15.0f, 1500.0f, 90, 1099 }, { 2.0f, 40.0f, 64, 100 }, { 60.0f, 40.0f, -1, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.speed) + " ms, " + juce::String (c.length) + " ms");
        setPlain ("speed", c.speed);
        setPlain ("length", c.length);
        const auto overlay = screen.layoutOverlay();

        ASSERT_EQ (overlay.showsWindow, c.firstColumn >= 0);
        ASSERT_FALSE (overlay.tags.empty());
        EXPECT_TRUE (overlay.tags.back().text.startsWith ("ATTACK ")) << "ATTACK is always drawn";

        if (! overlay.showsWindow)
        {
            EXPECT_EQ (overlay.tags.size(), 1u);
            continue;
        }

        EXPECT_FLOAT_EQ (overlay.window.getX(), screen.columnX (c.firstColumn));
        EXPECT_FLOAT_EQ (overlay.window.getRight(), screen.columnX (c.lastColumn));
        ASSERT_EQ (overlay.tags.size(), 3u);
        EXPECT_EQ (overlay.tags[0].text, "LENGTH " + juce::String (c.length >= 1000.0f ? "1.50 s" : juce::String ((int) c.length) + " ms"));
        EXPECT_EQ (overlay.tags[1].text, "SUSTAIN 0 %");
        EXPECT_GE (overlay.tags[1].pill.getX(), screen.columnX (60) + 8.0f - 0.01f) << "the tags stay right of the hit";
    }
}

TEST_F (Screen, TagsCarrySignedValuesAndAttackAvoidsTheOtherTags)
{
    setPlain ("attack", 40.4f);
    setPlain ("sustain", -15.0f);
    hitAt (0, -30.0f);
    silence (20);
    refresh();

    auto overlay = screen.layoutOverlay();
    ASSERT_EQ (overlay.tags.size(), 3u);
    EXPECT_EQ (overlay.tags[1].text, "SUSTAIN " + minus + "15 %");
    EXPECT_EQ (overlay.tags[2].text, "ATTACK +40 %");
    EXPECT_FLOAT_EQ (overlay.tags[2].pill.getX(), screen.columnX (60) + 10.0f - 4.0f) << "right of the hit when there is room";

    for (const auto& tag : overlay.tags)
    {
        EXPECT_GE (tag.pill.getY(), 0.0f);
        EXPECT_LE (tag.pill.getBottom(), 284.0f);
    }

    EXPECT_FALSE (overlay.tags[2].pill.intersects (overlay.tags[0].pill.expanded (2.0f)));
    EXPECT_FALSE (overlay.tags[2].pill.intersects (overlay.tags[1].pill.expanded (2.0f)));
}

TEST_F (Screen, HoverReadoutShowsTheFrameUnderThePointer)
{
    frame (-120.0f);
    refresh();

    // Far left of the traces, on silence.
    screen.mouseMove (mouseAt (screen, { 22.0f + 44.0f, 80.0f }));
    refresh();
    EXPECT_EQ (screen.getReadoutText(), "0 MS    IN -INF    OUT -INF    GAIN 0.0 DB");

    silence (10);
    frame (-30.0f, true, -27.0f, 3.0f);
    frame (-31.0f, false, -35.5f, -4.5f);
    silence (20);
    refresh();
    ASSERT_TRUE (screen.getRecorder().isSweepFromHit());

    const auto at = [this] (int column) { return screen.readoutAt (screen.columnX (column)); };
    EXPECT_EQ (at (60), "60 MS    IN " + minus + "30.0    OUT " + minus + "27.0    GAIN +3.0 DB");
    EXPECT_EQ (at (61), "61 MS    IN " + minus + "30.1    OUT " + minus + "27.1    GAIN " + minus + "4.5 DB")
        << "levels are peaks with release; the gain is the frame's own";
    EXPECT_TRUE (at (1050).startsWith ("1.05 S    IN ")) << at (1050);

    // Leaving the traces clears the readout.
    screen.mouseMove (mouseAt (screen, { 22.0f + 10.0f, 80.0f }));
    EXPECT_TRUE (screen.getReadoutText().isEmpty());
}

// While a hit's sweep is young, the ATTACK tag moves with the traces written beside the hit.
// A refresh repaints the new columns and where the tag was and goes, not the whole plot (the
// screen's largest cost at twice the size). Each paint records its clip's bounds.
TEST_F (Screen, AMovingTagIsRepaintedWhereItWasAndWhereItGoesOnly)
{
    KELVO_REQUIRE_DISPLAY();

    struct RecordingScreen : ploom::PloomScreen
    {
        using PloomScreen::PloomScreen;

        void paint (juce::Graphics& g) override
        {
            areas.add (g.getClipBounds());
            PloomScreen::paint (g);
        }

        juce::RectangleList<int> areas;
    };

    RecordingScreen shown { processor };
    shown.setSize (716, 476);
    shown.setPlotBounds ({ 22, 10, 682, 284 });
    shown.addToDesktop (0);
    shown.setVisible (true);
    ASSERT_TRUE (runMessagesUntil ([&] { return ! shown.areas.isEmpty(); }, 5000));

    const auto tick = [&]
    {
        now += 1.0 / 60.0;
        shown.tick (now);
        pumpMessages (60);
    };

    // Shaping, with the empty screen's hint faded out (its fade repaints the whole plot).
    setPlain ("attack", 40.0f);
    for (int i = 0; i < 120 && shown.getRecorder().getHintAlpha() > 0.0f; ++i)
        tick();
    ASSERT_EQ (shown.getRecorder().getHintAlpha(), 0.0f);

    hitAt (framesPushed, -30.0f);
    silence (8);
    tick();
    ASSERT_TRUE (shown.getRecorder().isSweepFromHit());

    const auto attackPill = [&] { return shown.layoutOverlay().tags.back().pill; };
    const auto onScreen = [] (juce::Rectangle<float> pill) { return pill.getSmallestIntegerContainer().translated (22, 10); };
    int moves = 0;

    // Quiet frames after the hit, then loud ones that lift the traces under the tag: it jumps
    // up, far from where it was. A few columns per refresh.
    for (int step = 0; step < 12; ++step)
    {
        const auto was = attackPill();
        shown.areas.clear();

        for (int i = 0; i < 6; ++i)
            frame (step < 4 ? -40.0f : -4.0f);

        tick();
        const auto goes = attackPill();

        if (shown.areas.isEmpty())
            continue; // the X server had the window busy: this refresh comes with the next one

        const auto painted = shown.areas.getBounds();

        EXPECT_LT (painted.getWidth(), 682 / 2) << "step " << step << ": " << painted.toString();

        if (was != goes)
        {
            ++moves;
            EXPECT_TRUE (painted.contains (onScreen (was))) << "step " << step << ": " << was.toString();
            EXPECT_TRUE (painted.contains (onScreen (goes))) << "step " << step << ": " << goes.toString();
        }
    }

    EXPECT_GT (moves, 0) << "the frames moved the tag";
    shown.removeFromDesktop();
}

// A refresh repaints the new columns and what the traces' joins and the tags change around
// them: painted over the last picture, those areas must give the picture painted whole.
TEST_F (Screen, RefreshesRepaintEverythingThatChanged)
{
    screen.setVisible (true);
    setPlain ("attack", 40.0f);
    setPlain ("sustain", -30.0f);

    // A stale pixel shows the traces, tags or backdrop of an earlier refresh: tens of units
    // from the picture painted whole. Shapes cut by a repaint's edge may round by a few.
    constexpr int roundingUnits = 8;

    for (const auto scale : { 1.0f, 2.0f })
    {
        RepaintRecording recording (screen);
        auto picture = recording.paintWhole (scale);

        // Hits every 300 ms, 17 frames per refresh as at 60 Hz: the attack's gain jumps up and
        // falls back, the level decays, and sweeps start over the last one's traces.
        for (int r = 0; r < 140; ++r)
        {
            for (int i = 0; i < 17; ++i)
            {
                const auto t = framesPushed % 300;
                const auto in = t < 3 ? -4.0f : -6.0f - 0.12f * (float) t;
                const auto gain = t < 40 ? 9.0f - 0.2f * (float) t : -4.0f + 0.01f * (float) (t % 37);
                frame (in, t == 0, in + gain, gain);
            }

            refresh();
            picture = recording.paint (picture, scale, recording.take());

            if (r % 5 != 4)
                continue;

            const auto differing = differingPixels (picture, recording.paintWhole (scale), roundingUnits);

            ASSERT_TRUE (differing.isEmpty()) << "scale " << scale << ", refresh " << r << ": " << differing.getBounds().toString();
        }
    }
}

} // namespace kelvo::test
