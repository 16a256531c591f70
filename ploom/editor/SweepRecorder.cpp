#include "ploom/editor/SweepRecorder.h"

#include "ploom/engine/HitDisplayFeed.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace ploom
{

SweepRecorder::SweepRecorder (HitDisplayFeed& feedIn)
    : feed (feedIn), sweep ((size_t) numColumns), drainBuffer ((size_t) HitDisplayFeed::capacity)
{
}

const SweepFrame& SweepRecorder::getColumn (int column) const noexcept
{
    return sweep[(size_t) juce::jlimit (0, numColumns - 1, column)];
}

SweepRecorder::Changes SweepRecorder::refresh (double dt, bool shaping)
{
    Changes changes;
    bool measured = false;

    const auto count = feed.read (drainBuffer.data(), (int) drainBuffer.size());

    for (int i = 0; i < count; ++i)
        handleFrame (drainBuffer[(size_t) i], changes, measured);

    if (measured)
    {
        // From the reference as the hit left it: the fall since then (a few hundredths of a dB
        // in one refresh) must not push a -30 dB peak off the -12 dB line into the next step.
        const auto offset = juce::jlimit (0, 84, 6 * (int) std::ceil ((-12.0f - measuredReferenceDb) / 6.0f - 1.0e-3f));

        // Small moves are left alone, so the labels do not flicker between neighbouring hits.
        if (std::abs (offset - rangeOffset) > 6 || (offset == 0 && rangeOffset != 0))
        {
            rangeOffset = offset;
            changes.rangeMoved = true;
        }
    }

    silenceSeconds = juce::jmin (60.0, silenceSeconds + dt);
    hintTarget = (silenceSeconds >= 1.5 && ! shaping) ? 1.0f : 0.0f;

    if (hintAlpha != hintTarget)
    {
        hintAlpha += (float) (1.0 - std::exp (-dt * 1000.0 / hintFadeMs)) * (hintTarget - hintAlpha);

        if (std::abs (hintAlpha - hintTarget) < 1e-4f)
            hintAlpha = hintTarget;

        changes.hintMoved = true;
    }

    return changes;
}

void SweepRecorder::handleFrame (const SweepFrame& f, Changes& changes, bool& measured)
{
    if (f.inputDb > -90.0f)
        silenceSeconds = 0.0;

    preRoll[(size_t) preRollWrite] = f;
    preRollWrite = (preRollWrite + 1) % preRollFrames;

    if (writePosition < numColumns)
    {
        changes.lowestColumn = juce::jmin (changes.lowestColumn, writePosition);
        changes.highestColumn = juce::jmax (changes.highestColumn, writePosition);
        sweep[(size_t) writePosition++] = f;
    }
    else if (++idleFrames > 999)
    {
        startSweep (false);
        changes.sweepStarted = true;
    }

    // The hit flag arms the trigger; eight frames later the peak is known and decides.
    if (triggerCount < 0)
    {
        if (f.hit != 0)
        {
            triggerCount = 0;
            triggerPeak = f.inputDb;
        }
    }
    else
    {
        triggerPeak = juce::jmax (triggerPeak, f.inputDb);

        if (++triggerCount > 7)
        {
            const auto reference = referenceDb;
            referenceDb = juce::jmax (reference, triggerPeak);
            measuredReferenceDb = referenceDb;
            measured = true;
            triggerCount = -1;

            if (triggerPeak >= reference - 6.0f && writePosition >= numColumns)
            {
                startSweep (true);
                changes.sweepStarted = true;
            }
        }
    }

    referenceDb = juce::jmax (-100.0f, referenceDb - 0.002f);
}

void SweepRecorder::startSweep (bool fromHit)
{
    for (int i = 0; i < preRollFrames; ++i)
        sweep[(size_t) i] = preRoll[(size_t) ((preRollWrite + i) % preRollFrames)];

    writePosition = preRollFrames;
    idleFrames = 0;
    sweepFromHit = fromHit;
}

} // namespace ploom
