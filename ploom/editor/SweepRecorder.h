#pragma once

#include "ploom/engine/SweepFrame.h"

#include <array>
#include <vector>

namespace ploom
{

class HitDisplayFeed;

// What the hit screen shows, without the drawing: it drains the processor's display feed at
// each display refresh, keeps a pre-roll of the latest frames, arms on a hit and, eight frames
// later, starts a 1.1 s sweep when the hit peaks within 6 dB of a slowly falling reference
// (or sweeps freely after 1000 frames without one). It moves the level range to the latest
// measured hit and fades the empty-screen hint in after 1.5 s of silence.
//
// Message thread only; this is the feed's single reader.
class SweepRecorder
{
public:
    static constexpr int numColumns = 1100;
    static constexpr int preRollFrames = 69; // the hit lands in column 60, 8 frames before the trigger completes
    static constexpr int hitColumn = 60;

    explicit SweepRecorder (HitDisplayFeed&);

    // What one refresh changed, for the screen to repaint.
    struct Changes
    {
        bool sweepStarted = false;
        bool rangeMoved = false;
        bool hintMoved = false;
        int lowestColumn = numColumns, highestColumn = -1; // columns written, if any
    };

    // One display refresh dt seconds after the last: drains the feed and runs the trigger, the
    // range and the hint. The hint shows only while `shaping` is false (Attack and Sustain at 0).
    Changes refresh (double dt, bool shaping);

    const SweepFrame& getColumn (int column) const noexcept;
    int getWritePosition() const noexcept { return writePosition; }
    bool isSweepFromHit() const noexcept { return sweepFromHit; }
    int getRangeOffset() const noexcept { return rangeOffset; }
    float getReferenceDb() const noexcept { return referenceDb; }
    float getHintAlpha() const noexcept { return hintAlpha; }
    float getHintTarget() const noexcept { return hintTarget; }

private:
    void handleFrame (const SweepFrame&, Changes&, bool& measured);
    void startSweep (bool fromHit);

    HitDisplayFeed& feed;
    std::vector<SweepFrame> sweep;
    std::array<SweepFrame, preRollFrames> preRoll {};
    int preRollWrite = 0;
    std::vector<SweepFrame> drainBuffer;

    int triggerCount = -1;
    float triggerPeak = -120.0f;
    float referenceDb = -60.0f;
    float measuredReferenceDb = -60.0f; // the reference right after the latest measured hit
    int rangeOffset = 0;
    int writePosition = numColumns;
    int idleFrames = 0;
    bool sweepFromHit = false;

    double silenceSeconds = 1.5;
    float hintAlpha = 0.0f, hintTarget = 0.0f;
    float hintFadeMs = 260.0f;
};

} // namespace ploom
