#include "UiTestSupport.h"

#include "ploom/PloomScreen.h"

namespace kelvo::test
{

namespace
{
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
}

// The screen at the editor's base size, fed through the processor's real display feed at one
// sample per frame, so every pushed sample is one SweepFrame.
class Screen : public ProcessorFixture
{
protected:
    Screen()
    {
        feed().prepare (1000.0);
        screen.setSize (716, 476);
        screen.setPlotBounds ({ 22, 10, 682, 284 });
    }

    ploom::HitDisplayFeed& feed() { return processor.getHitDisplayFeed(); }

    // One frame: input and output levels in dBFS (-120 is silence), the gain and the hit flag.
    void frame (float inputDb, bool hit = false, float outputDb = -999.0f, float gainDb = 0.0f)
    {
        const auto linear = [] (float db) { return db <= -120.0f ? 0.0f : juce::Decibels::decibelsToGain (db); };
        feed().pushSample (linear (inputDb), gainDb, hit, linear (outputDb < -900.0f ? inputDb : outputDb));
        ++framesPushed;
    }

    // Silent frames, drained as a display would (the feed holds at most 8191).
    void silence (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            frame (-120.0f);

            if (feed().getNumReady() > 4000)
                refresh();
        }
    }

    void refresh (double seconds = 1.0 / 60.0)
    {
        now += seconds;
        screen.tick (now);
    }

    // Silence up to frame `at` (counted from the first frame pushed), then a hit of `db`.
    void hitAt (int at, float db)
    {
        silence (at - framesPushed);
        frame (db, true);
    }

    ploom::PloomScreen screen { processor };
    int framesPushed = 0;
    double now = 10.0;
};

TEST_F (Screen, LoneHitAfterSilenceStartsASweepAndMovesTheScaleToIt)
{
    silence (200);
    hitAt (300, -30.0f);
    silence (20);
    refresh();

    EXPECT_TRUE (screen.isSweepFromHit());
    EXPECT_EQ (screen.getColumn (ploom::PloomScreen::hitColumn).hit, 1) << "the hit sits at column 60";
    EXPECT_NEAR (screen.getColumn (ploom::PloomScreen::hitColumn).inputDb, -30.0f, 0.01f);
    EXPECT_EQ (screen.getColumn (59).hit, 0);
    EXPECT_NEAR (screen.getReferenceDb(), -30.0f, 0.1f);
    EXPECT_EQ (screen.getRangeOffset(), 18);
    EXPECT_EQ (screen.getLevelLabels(), juce::StringArray (minus + "18", minus + "30", minus + "42", minus + "54"));
    EXPECT_FLOAT_EQ (screen.levelY (-30.0f), 100.0f + (284.0f - 128.0f) * 12.0f / 48.0f) << "drawn on the -12 dB line";
}

TEST_F (Screen, ASecondHitRestartsTheSweepOnlyOnceTheFirstIsComplete)
{
    // The last column holds the frame 1039 after the hit and a trigger completes 8 frames after
    // its hit, so the second hit must come at least 1031 frames after the first.
    const struct
    {
        int gap;
        bool restarts;
    } cases[] = { { 500, false }, { 1030, false }, { 1031, true }, { 1200, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gap);
        ploom::PloomScreen fresh (processor);
        fresh.setSize (716, 476);
        fresh.setPlotBounds ({ 22, 10, 682, 284 });

        framesPushed = 0;
        hitAt (100, -30.0f);
        hitAt (100 + c.gap, -30.0f);
        silence (20);
        now += 1.0 / 60.0;
        fresh.tick (now);

        // After a restart, 12 frames have followed the trigger's frame (column 68).
        EXPECT_EQ (fresh.getWritePosition() == 69 + 12, c.restarts) << fresh.getWritePosition();
        EXPECT_TRUE (fresh.isSweepFromHit());
    }
}

TEST_F (Screen, AQuieterHitWaitsForTheReferenceToFall)
{
    hitAt (0, -30.0f);
    silence (20);
    refresh();
    ASSERT_TRUE (screen.isSweepFromHit());

    // 10 dB below: more than 6 dB under the reference until it has fallen by 4 dB (2 s of audio).
    for (const auto at : { 1200, 1900 })
    {
        hitAt (at, -40.0f);
        silence (20);
        refresh();
        EXPECT_EQ (screen.getWritePosition(), ploom::PloomScreen::numColumns) << "no new sweep for the hit at " << at;
    }

    hitAt (2020, -40.0f);
    silence (20);
    refresh();
    EXPECT_EQ (screen.getWritePosition(), 69 + 12);
    EXPECT_TRUE (screen.isSweepFromHit());
}

TEST_F (Screen, WithoutQualifyingHitsItSweepsFreelyWithoutTheOverlay)
{
    silence (999);
    refresh();
    EXPECT_EQ (screen.getWritePosition(), ploom::PloomScreen::numColumns);

    silence (1);
    refresh();
    EXPECT_EQ (screen.getWritePosition(), 69);
    EXPECT_FALSE (screen.isSweepFromHit());
    EXPECT_FLOAT_EQ (screen.levelY (screen.getColumn (0).inputDb), 284.0f) << "silence lies on the bottom edge";
}

TEST_F (Screen, AFullQueueDrainsInOneRefresh)
{
    // What piles up while no editor is open: the feed stops at 8191 frames.
    for (int i = 0; i < 8200; ++i)
        frame (i == 7050 ? -30.0f : -120.0f, i == 7050);

    ASSERT_EQ (feed().getNumReady(), ploom::HitDisplayFeed::capacity - 1);
    refresh();

    EXPECT_EQ (feed().getNumReady(), 0);
    EXPECT_TRUE (screen.isSweepFromHit());
    EXPECT_EQ (screen.getColumn (ploom::PloomScreen::hitColumn).hit, 1);
    EXPECT_EQ (screen.getWritePosition(), ploom::PloomScreen::numColumns);
}

TEST_F (Screen, HintFadesInAfterSilenceAndOutOnAudioOrShaping)
{
    // Opening with Attack and Sustain at zero: the hint starts at once.
    refresh();
    EXPECT_EQ (screen.getEmptyTarget(), 1.0f);

    frame (-20.0f);
    refresh();
    EXPECT_EQ (screen.getEmptyTarget(), 0.0f);

    const auto refreshFor = [this] (double seconds)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0)
            refresh();
    };

    // The loud frame was the last one; the feed's release keeps no frame above -90 dB after it.
    refreshFor (1.4);
    EXPECT_EQ (screen.getEmptyTarget(), 0.0f);
    EXPECT_LT (screen.getEmptyAlpha(), 0.01f);

    int ticks = 0;

    while (screen.getEmptyTarget() == 0.0f && ticks++ < 60)
        refresh();

    EXPECT_NEAR ((1 + 84 + ticks) / 60.0, 1.5, 1.0 / 60.0) << "1.5 s after the input fell silent";
    for (int i = 0; i < 15; ++i) // 16 refreshes with the one above: 0.267 s, about one time constant
        refresh();

    EXPECT_NEAR (screen.getEmptyAlpha(), 1.0f - std::exp (-16.0f / 60.0f / 0.26f), 0.005f);
    refreshFor (3.0);
    EXPECT_EQ (screen.getEmptyAlpha(), 1.0f);

    setPlain ("attack", 10.0f);
    refreshFor (3.0);
    EXPECT_EQ (screen.getEmptyAlpha(), 0.0f) << "a non-zero Attack";

    setPlain ("attack", 0.0f);
    setPlain ("sustain", -5.0f);
    refreshFor (3.0);
    EXPECT_EQ (screen.getEmptyAlpha(), 0.0f) << "a non-zero Sustain";

    setPlain ("sustain", 0.0f);
    refreshFor (1.0);
    EXPECT_GT (screen.getEmptyAlpha(), 0.9f);
    frame (-60.0f);
    refreshFor (1.0);
    EXPECT_LT (screen.getEmptyAlpha(), 0.05f) << "audio above -90 dB";
}

TEST_F (Screen, SustainWindowFollowsSpeedAndLength)
{
    hitAt (0, -30.0f);
    silence (20);
    refresh();
    ASSERT_TRUE (screen.isSweepFromHit());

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
    ASSERT_TRUE (screen.isSweepFromHit());

    const auto at = [this] (int column) { return screen.readoutAt (screen.columnX (column)); };
    EXPECT_EQ (at (60), "60 MS    IN " + minus + "30.0    OUT " + minus + "27.0    GAIN +3.0 DB");
    EXPECT_EQ (at (61), "61 MS    IN " + minus + "30.1    OUT " + minus + "27.1    GAIN " + minus + "4.5 DB")
        << "levels are peaks with release; the gain is the frame's own";
    EXPECT_TRUE (at (1050).startsWith ("1.05 S    IN ")) << at (1050);

    // Leaving the traces clears the readout.
    screen.mouseMove (mouseAt (screen, { 22.0f + 10.0f, 80.0f }));
    EXPECT_TRUE (screen.getReadoutText().isEmpty());
}

} // namespace kelvo::test
