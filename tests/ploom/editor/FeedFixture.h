#pragma once

#include "ploom/plugin/PloomProcessor.h"
#include "support/UiTestSupport.h"

namespace kelvo::test
{

// The processor's real display feed at one sample per frame, so every pushed sample is one
// SweepFrame, drained by what the test shows (the screen or its recorder) at each refresh.
class FeedFixture : public ProcessorFixtureOf<ploom::PloomProcessor>
{
protected:
    FeedFixture() { feed().prepare (1000.0); }

    ploom::HitDisplayFeed& feed() { return processor.getHitDisplayFeed(); }

    // One display refresh, 1/60 s after the last.
    virtual void refresh() = 0;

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

    // Silence up to frame `at` (counted from the first frame pushed), then a hit of `db`.
    void hitAt (int at, float db)
    {
        silence (at - framesPushed);
        frame (db, true);
    }

    int framesPushed = 0;
};

} // namespace kelvo::test
