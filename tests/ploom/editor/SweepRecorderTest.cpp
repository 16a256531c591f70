#include "FeedFixture.h"

#include "ploom/editor/PlotGeometry.h"
#include "ploom/editor/SweepRecorder.h"

namespace kelvo::test
{

// The sweep recorder, headless; each refresh is one sixtieth of a second.
class Recorder : public FeedFixture
{
protected:
    void refresh() override { recorder.refresh (1.0 / 60.0, false); }

    ploom::SweepRecorder recorder { feed() };
};

TEST_F (Recorder, ASecondHitRestartsTheSweepOnlyOnceTheFirstIsComplete)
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
        ploom::SweepRecorder fresh (feed());

        framesPushed = 0;
        hitAt (100, -30.0f);
        hitAt (100 + c.gap, -30.0f);
        silence (20);
        fresh.refresh (1.0 / 60.0, false);

        // After a restart, 12 frames have followed the trigger's frame (column 68).
        EXPECT_EQ (fresh.getWritePosition() == 69 + 12, c.restarts) << fresh.getWritePosition();
        EXPECT_TRUE (fresh.isSweepFromHit());
    }
}


TEST_F (Recorder, AQuieterHitWaitsForTheReferenceToFall)
{
    hitAt (0, -30.0f);
    silence (20);
    refresh();
    ASSERT_TRUE (recorder.isSweepFromHit());

    // 10 dB below: more than 6 dB under the reference until it has fallen by 4 dB (2 s of audio).
    for (const auto at : { 1200, 1900 })
    {
        hitAt (at, -40.0f);
        silence (20);
        refresh();
        EXPECT_EQ (recorder.getWritePosition(), ploom::SweepRecorder::numColumns) << "no new sweep for the hit at " << at;
    }

    hitAt (2020, -40.0f);
    silence (20);
    refresh();
    EXPECT_EQ (recorder.getWritePosition(), 69 + 12);
    EXPECT_TRUE (recorder.isSweepFromHit());
}


TEST_F (Recorder, WithoutQualifyingHitsItSweepsFreelyWithoutTheOverlay)
{
    silence (999);
    refresh();
    EXPECT_EQ (recorder.getWritePosition(), ploom::SweepRecorder::numColumns);

    silence (1);
    refresh();
    EXPECT_EQ (recorder.getWritePosition(), 69);
    EXPECT_FALSE (recorder.isSweepFromHit());
    EXPECT_FLOAT_EQ ((ploom::PlotGeometry { 682, 284, recorder.getRangeOffset() }.levelY (recorder.getColumn (0).inputDb)), 284.0f)
        << "silence lies on the bottom edge";
}


TEST_F (Recorder, AFullQueueDrainsInOneRefresh)
{
    // What piles up while no editor is open: the feed stops at 8191 frames.
    for (int i = 0; i < 8200; ++i)
        frame (i == 7050 ? -30.0f : -120.0f, i == 7050);

    ASSERT_EQ (feed().getNumReady(), ploom::HitDisplayFeed::capacity - 1);
    refresh();

    EXPECT_EQ (feed().getNumReady(), 0);
    EXPECT_TRUE (recorder.isSweepFromHit());
    EXPECT_EQ (recorder.getColumn (ploom::SweepRecorder::hitColumn).hit, 1);
    EXPECT_EQ (recorder.getWritePosition(), ploom::SweepRecorder::numColumns);
}

} // namespace kelvo::test
