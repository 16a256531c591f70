/*
 * Mixes the product's output with a delayed dry copy so that starts, bypass and latency changes do
 * not click. startBlock decides whether a new run begins, processEffect runs the product and
 * blends, processFullyBypassed plays the dry copy alone, and finishBlock applies Delta and smooths
 * jumps. finishBlock also records the last samples, the clock and the expected timeline position,
 * which startBlock compares at the next block. dryBuffer must hold the block's dry signal before
 * the processing methods run.
 */
#include "kelvo/processor/KelvoProcessor.h"

// The output stage around the product: dry path, click-free bypass, Match, Delta, declick and
// clean restarts after resets and pauses. Audio thread, except the two chip services at the end.
namespace kelvo
{

namespace
{
    constexpr float pi = 3.1415927f;
    // Caps the run's sample counter at 1073741824, about 6.2 hours at 48 kHz, so that adding a
    // block index to it cannot overflow an int.
    constexpr int maximumSamplesSinceStart = 1 << 30;
} // namespace

juce::int64 KelvoProcessor::readTimelinePosition()
{
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition(); position.hasValue() && position->getIsPlaying())
            if (const auto samples = position->getTimeInSamples(); samples.hasValue())
                return *samples;

    return -1;
}

// Empties the dry delay and sets it to the current latency without a glide, resets the product,
// and cancels a running mute or fade. With firstBlock set, the next processEffect treats its block
// as the start of a run.
void KelvoProcessor::restartRun()
{
    dryDelay.reset();
    dryDelay.setDelayNow (clampedLatency());
    resetDsp();
    firstBlock = true;
    startUp.muteCount = 0;
    startUp.watch = false;
    startUp.fadeCount = 0;
}

void KelvoProcessor::startBlock (juce::uint32 now, juce::int64 timelinePosition)
{
    // Unsigned subtraction stays right across the wrap: from 4294967290 to 10 is 16 ms.
    const auto sinceLastBlock = now - declick.lastBlockTime; // wraps like the counter

    if (resetRequested.exchange (false))
    {
        restartRun();
        startUp.rampSkip = true;
        // A reset in the middle of a running stream would leave a step: smooth it.
        declick.pending = declick.lastBlockTime != 0 && sinceLastBlock < 100;
    }

    // A reset that follows such a long gap takes both branches, and this one then decides
    // rampSkip.
    if (declick.lastBlockTime != 0 && sinceLastBlock > 250)
    {
        // The host paused us. If its transport kept running, fade back in from dry; if it
        // stopped (or gives no timeline), start at once.
        const auto gap = sinceLastBlock * 0.001 * currentSampleRate;
        // Compares how far the timeline moved with how long the clock says the pause was. A pause
        // of 1000 ms at 48000 Hz is 48000 samples with a tolerance of 4800 + 7200, so a move of
        // 36000 to 60000 samples counts as continuous.
        const auto continuous = timelinePosition >= 0 && nextTimelinePosition >= 0
                                && std::abs ((double) (timelinePosition - nextTimelinePosition) - gap)
                                       <= 0.1 * gap + 0.15 * currentSampleRate;

        restartRun();
        startUp.rampSkip = ! continuous;

        if (continuous && ! bypassParameter->get())
            bypassSmoother.setCurrentAndTargetValue (0.0f);
    }
}

bool KelvoProcessor::dryPathAudible() const noexcept
{
    // The bypass smoother is 1 for fully processed and 0 for dry. The last clause covers a young
    // run, whose latency may still grow: with a latency of 512 and blocks of 128 it holds at 0,
    // 128, 256 and 384 watched samples and ends at 512.
    return bypassSmoother.isSmoothing() || bypassSmoother.getTargetValue() < 1.0f
        || startUp.muteCount > 0 || startUp.fadeCount > 0
        || deltaSmoother.isSmoothing() || deltaSmoother.getTargetValue() > 0.0f || deltaOn.load()
        || (startUp.watch && startUp.watchedSamples < latency);
}

void KelvoProcessor::processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                                    int numChannels, int numSamples)
{
    auto& s = startUp;
    const auto wasFirstBlock = firstBlock;
    const auto isStartBlock = firstBlock && bypassSmoother.isSmoothing();

    if (isStartBlock)
    {
        // The product's delayed output has nothing to play for the first latency samples, so the
        // dry signal covers them. With a latency of 256, the ramp starts at sample 256.
        s.muteCount = latency;
        s.watch = true;
        s.watchedSamples = 0;
        s.fadeCount = 0;
    }

    // The product may change the latency inside processDsp, so the old value is taken first.
    const auto latencyBefore = latency;
    processDsp (main, sidechain);

    if (latency != latencyBefore)
    {
        if (isStartBlock)
        {
            // Nothing of this run has been played yet, so the new latency simply replaces the
            // mute.
            s.muteCount = latency;
        }
        else if (s.watch && latency > s.watchedSamples)
        {
            // The product's latency grew while the run was young: the dry path now lags
            // behind, so hide the processed signal until it has caught up.
            const auto difference = latency - s.watchedSamples;

            if (s.fadeCount > 0)
            {
                // A fade to dry is already running and its remaining samples count towards the
                // wait: a difference of 300 with 100 left to fade needs a mute of 200 afterwards.
                s.postFadeMute = juce::jmax (s.postFadeMute, difference - s.fadeCount);
            }
            else if (bypassSmoother.getCurrentValue() <= 0.0f)
            {
                // The output is already fully dry, so a longer mute is enough.
                s.muteCount = juce::jmax (s.muteCount, difference);
            }
            else
            {
                // Fades out over the difference, kept between 32 samples and a quarter crossfade.
                // With a crossfadeLength of 960, say, a difference of 10 fades over 32, 100 over
                // 100, and 500 over 240 with 260 muted after it.
                const auto quarter = juce::jmax (1, crossfadeLength / 4);
                const auto shortest = juce::jmin (quarter, 32);
                const auto length = difference < shortest ? shortest : juce::jmin (quarter, difference);
                s.fadeCount = s.fadeLength = length;
                s.fadeStart = bypassSmoother.getCurrentValue();
                s.postFadeMute = juce::jmax (0, difference - length);
            }
        }
    }

    // Cleared only after processDsp, so the flag still holds while the product handles its first
    // block.
    firstBlock = false;

    if (wasFirstBlock)
    {
        s.samplesSinceStart = 0;
        s.productDryOffset = s.muteCount;
    }

    if (renderDry (productDryBuffer, numChannels, numSamples))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Blends from the shared dry signal to the product's own over 256 samples, once the
            // run's opening mute has passed. With an offset of 100 the share is 0 at sample 100,
            // 0.5 at 228 and 1 from 356.
            const auto v = i + s.samplesSinceStart - s.productDryOffset;
            const auto g = v <= 0 ? 0.0f : juce::jmin ((float) v / 256.0f, 1.0f);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto d = dryBuffer.getSample (ch, i);
                dryBuffer.setSample (ch, i, d + (productDryBuffer.getSample (ch, i) - d) * g);
            }
        }
    }

    s.samplesSinceStart = (int) juce::jmin ((juce::int64) s.samplesSinceStart + numSamples, (juce::int64) maximumSamplesSinceStart);

    // Has to come before the blend below, so that it gets the processed signal and not a mix with
    // dry.
    loudnessMatcher.process (dryBuffer, main, numChannels, numSamples, matchOn.load());

    if (bypassSmoother.isSmoothing() || s.fadeCount > 0)
    {
        auto* const* out = main.getArrayOfWritePointers();
        const auto* const* dry = dryBuffer.getArrayOfReadPointers();

        for (int i = 0; i < numSamples; ++i)
        {
            float e;

            // e is the share of the processed signal. A fade goes first, then its mute, then the
            // bypass ramp, which does not advance while either of them runs.
            if (s.fadeCount > 0)
            {
                const auto r = s.fadeCount--;
                // Half a cosine from just under fadeStart down to exactly 0 on the last sample;
                // with a length of 32, the 16th sample is at half of fadeStart.
                e = (std::cos ((float) (s.fadeLength - r + 1) * pi / (float) s.fadeLength) + 1.0f) * 0.5f * s.fadeStart;

                if (s.fadeCount == 0)
                {
                    // The fade has reached dry: wait out the remaining lag, then ramp up from 0,
                    // or stay dry if bypass is on.
                    s.muteCount = s.postFadeMute;
                    bypassSmoother.setCurrentAndTargetValue (0.0f);
                    bypassSmoother.setTargetValue (bypassParameter->get() ? 0.0f : 1.0f);
                }
            }
            else if (s.muteCount > 0)
            {
                --s.muteCount;
                e = 0.0f;
            }
            else
            {
                e = bypassSmoother.getNextValue();
            }

            for (int ch = 0; ch < numChannels; ++ch)
                out[ch][i] = (1.0f - e) * dry[ch][i] + e * out[ch][i];
        }
    }

    if (s.watch)
    {
        s.watchedSamples = juce::jmin (s.watchedSamples + numSamples, maximumDelay);

        // Once the run is maximumDelay samples old the watch can end, but not in the middle of a
        // fade.
        if (s.watchedSamples == maximumDelay && s.fadeCount == 0)
            s.watch = false;
    }
}

void KelvoProcessor::processFullyBypassed (juce::AudioBuffer<float>& main, int numChannels, int numSamples)
{
    // The product's processDsp does not run here, so its latency wish has to be asked for. A
    // negative wish leaves delay and latency as they are.
    if (const auto wish = getDspLatency(); wish >= 0)
    {
        const auto delay = juce::jmin (wish, maximumDelay);

        if (delay != dryDelay.getTargetDelay())
            dryDelay.moveDelay (delay, crossfadeLength);

        // The host compensates for what it was told, and the bypassed output is now delayed
        // by the product's wish: the host must hear of it too, or the dry signal plays late.
        // (Changes made by a host during playback reach us only here.)
        latency = wish;

        if (publishedLatency.exchange (wish) != wish)
            latencyChanged.raise();
    }

    for (int ch = 0; ch < numChannels; ++ch)
        main.copyFrom (ch, 0, dryBuffer, ch, 0, numSamples);

    // Called after the copy, so the product can still work on the dry signal in main.
    processBypassed (main);

    // Leaving bypass starts a new run, with the opening mute and ramp of processEffect.
    firstBlock = true;
    startUp.watch = false;
    startUp.fadeCount = 0;
}

void KelvoProcessor::finishBlock (juce::AudioBuffer<float>& main, int numChannels, int numSamples,
                                  juce::uint32 now, juce::int64 timelinePosition)
{
    deltaSmoother.setTargetValue (deltaOn.load() ? 1.0f : 0.0f);

    // Subtracts the dry signal by the ramped share; at a share of 1, a processed 0.5 over a dry
    // 0.4 leaves 0.1. After Delta is switched off this goes on until the ramp reaches 0.
    if (deltaSmoother.isSmoothing() || deltaSmoother.getTargetValue() > 0.0f)
    {
        auto* const* out = main.getArrayOfWritePointers();
        const auto* const* dry = dryBuffer.getArrayOfReadPointers();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto f = deltaSmoother.getNextValue();

            for (int ch = 0; ch < numChannels; ++ch)
                out[ch][i] -= f * dry[ch][i];
        }
    }

    const auto declickChannels = juce::jmin (numChannels, 2);

    if (declick.pending && numSamples > 0)
    {
        // Measured after Delta, on the signal as it will be played. If the last sample was 0.5 and
        // the new one is 0.1, the jump is 0.4; adding it in full gives 0.5 again, and it then dies
        // away along half a cosine.
        for (int ch = 0; ch < declickChannels; ++ch)
            declick.jumps[ch] = declick.lastSamples[ch] - main.getSample (ch, 0);

        declick.position = 0;
        declick.pending = false;
    }

    if (declick.position < declick.length)
    {
        // The correction may span blocks: with a length of 256 and blocks of 100 it covers 0 to
        // 99, 100 to 199 and 200 to 255.
        const auto end = juce::jmin (declick.position + numSamples, declick.length);

        for (int ch = 0; ch < declickChannels; ++ch)
        {
            auto* out = main.getWritePointer (ch);

            for (int k = declick.position; k < end; ++k)
                out[k - declick.position] += (std::cos ((float) k * pi / (float) declick.length) + 1.0f) * 0.5f * declick.jumps[ch];
        }

        declick.position = end;
    }

    if (numSamples > 0)
    {
        for (int ch = 0; ch < declickChannels; ++ch)
            declick.lastSamples[ch] = main.getSample (ch, numSamples - 1);

        // Zero means that no block has been played yet, so a clock reading of 0 is stored as 1.
        declick.lastBlockTime = now != 0 ? now : 1;
    }

    // A block of 512 at position 1000 expects 1512 next. Without a timeline, -1 makes startBlock
    // treat a later pause as a stop.
    nextTimelinePosition = timelinePosition >= 0 ? timelinePosition + numSamples : -1;
}

//==============================================================================
void KelvoProcessor::setMatchOn (bool shouldBeOn)
{
    matchOn.exchange (shouldBeOn);
    // The Match value saved by the compare is not put back; the user's choice stands.
    compareActive = false;
}

// With Match off, the first call saves that, turns Match and bypass on and returns true; the
// second restores Match to off, ends bypass and returns false.
bool KelvoProcessor::toggleLoudnessCompare()
{
    const auto setBypass = [this] (float value)
    {
        bypassParameter->beginChangeGesture();
        bypassParameter->setValueNotifyingHost (value);
        bypassParameter->endChangeGesture();
    };

    if (! compareActive)
    {
        compareSavedMatch = matchOn.load();
        compareActive = true;
        matchOn.exchange (true);
        setBypass (1.0f);
        return true;
    }

    compareActive = false;
    matchOn.exchange (compareSavedMatch);
    setBypass (0.0f);
    return false;
}

} // namespace kelvo
