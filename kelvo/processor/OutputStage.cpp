/*
 * Runs one audio block in place around a product and mixes its output with a delayed copy of the
 * input. Control passes through process(): startBlock() handles resets and pauses, the input is
 * copied and delayed, then either processEffect() or processFullyBypassed() fills main, and
 * finishBlock() applies Delta and the declick. The stages share the dry buffer, the latency,
 * firstBlock and the start-up counters, which carry an unfinished mute or fade from one block into
 * the next. prepare() must come before process(), since it sizes the buffers and sets the ramp
 * lengths.
 */
#include "kelvo/processor/OutputStage.h"

namespace kelvo
{

namespace
{
    constexpr float pi = 3.1415927f;
    // The sample counter stops here, so sums with a block index in processEffect() stay within
    // int.
    constexpr int maximumSamplesSinceStart = 1 << 30;
} // namespace

void OutputStage::prepare (double newSampleRate, int maximumBlockSize, int numChannels, bool bypass, bool delta)
{
    const auto maxBlock = juce::jmax (1, maximumBlockSize);

    dryBuffer.setSize (numChannels, maxBlock);
    productDryBuffer.setSize (numChannels, maxBlock);

    // A ring of 131072 holds the longest delay (65536) with room for a crossfade.
    dryDelay.setSize (juce::jmax (1, numChannels), maximumDelay);
    dryDelay.reset();

    // 10 ms, at least one sample: 441 at 44100 Hz.
    crossfadeLength = juce::jmax (1, juce::roundToInt (0.01 * newSampleRate));

    bypassSmoother.reset ((int) std::floor (0.03 * newSampleRate));
    bypassSmoother.setCurrentAndTargetValue (bypass ? 0.0f : 1.0f);
    deltaSmoother.reset ((int) std::floor (0.02 * newSampleRate));
    deltaSmoother.setCurrentAndTargetValue (delta ? 1.0f : 0.0f);

    loudnessMatcher.prepare (newSampleRate);

    sampleRate = newSampleRate;
    declick.length = juce::jmax (1, (int) std::lround (0.007 * newSampleRate));
    // A position equal to the length means that no declick is running.
    declick.position = declick.length;
    declick.pending = false;
    declick.lastSamples[0] = declick.lastSamples[1] = 0.0f;
    // Zero stands for "no block yet" and switches off both time checks in startBlock().
    declick.lastBlockTime = 0;
    nextTimelinePosition = -1;
}

void OutputStage::reset()
{
    firstBlock = true;
    startUp.muteCount = 0;
    startUp.watch = false;
    startUp.fadeCount = 0;
    // Makes the next process() jump the bypass smoother to its target, so that block has no ramp
    // and therefore no start-up mute.
    startUp.rampSkip = true;

    dryDelay.setDelayNow (clampedLatency());
}

//==============================================================================
void OutputStage::setLatency (int samples, bool preparing, bool deltaOn)
{
    if (samples == latency)
        return;

    // Stored unclamped, because getLatency() reports it; only the dry delay is limited to
    // maximumDelay.
    latency = samples;
    const auto delay = clampedLatency();

    if (! preparing && dryPathAudible (deltaOn))
        dryDelay.moveDelay (delay, crossfadeLength);
    else
        dryDelay.setDelayNow (delay);
}

bool OutputStage::dryPathAudible (bool deltaOn) const noexcept
{
    // Besides what is heard now, this covers a watched run younger than the latency, because
    // processEffect() may still fall back to dry there.
    return bypassSmoother.isSmoothing() || bypassSmoother.getTargetValue() < 1.0f
        || startUp.muteCount > 0 || startUp.fadeCount > 0
        || deltaSmoother.isSmoothing() || deltaSmoother.getTargetValue() > 0.0f || deltaOn
        || (startUp.watch && startUp.watchedSamples < latency);
}

//==============================================================================
void OutputStage::process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                           const Block& in, Product& product)
{
    startBlock (in, product);

    const auto numSamples = main.getNumSamples();
    const auto numChannels = juce::jmin (dryBuffer.getNumChannels(), main.getNumChannels());

    if (numSamples > dryBuffer.getNumSamples())
    {
        // Hosts should stay within the prepared block size; growing here is the fallback.
        dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, true, false, true);
        productDryBuffer.setSize (productDryBuffer.getNumChannels(), numSamples, true, false, true);
    }

    // Dry path: the unprocessed input, delayed by the product's latency.
    if (startUp.rampSkip && in.bypass)
        if (const auto wish = product.getDspLatency(); wish >= 0)
            dryDelay.setDelayNow (juce::jlimit (0, maximumDelay, wish));

    // The input must be copied before the product runs, since processDsp() overwrites main.
    for (int ch = 0; ch < numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, main, ch, 0, numSamples);

    dryDelay.processBlock (dryBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    const auto target = in.bypass ? 0.0f : 1.0f;

    if (startUp.rampSkip)
    {
        startUp.rampSkip = false;
        bypassSmoother.setCurrentAndTargetValue (target);
    }
    else
    {
        bypassSmoother.setTargetValue (target);
    }

    // A fade towards bypass still needs the processed signal, so the bypassed path is taken only
    // once the smoother rests at 0.
    if (bypassSmoother.isSmoothing() || bypassSmoother.getTargetValue() != 0.0f)
        processEffect (main, sidechain, numChannels, numSamples, in, product);
    else
        processFullyBypassed (main, numChannels, numSamples, product);

    finishBlock (main, numChannels, numSamples, in);
}

// Unlike reset(), this also empties the delay line and resets the product, and it leaves rampSkip
// for the caller to choose.
void OutputStage::restartRun (Product& product)
{
    dryDelay.reset();
    dryDelay.setDelayNow (clampedLatency());
    product.resetDsp();
    firstBlock = true;
    startUp.muteCount = 0;
    startUp.watch = false;
    startUp.fadeCount = 0;
}

void OutputStage::startBlock (const Block& in, Product& product)
{
    const auto sinceLastBlock = in.nowMs - declick.lastBlockTime; // wraps like the counter

    if (in.resetRequested)
    {
        restartRun (product);
        startUp.rampSkip = true;
        // A reset in the middle of a running stream would leave a step: smooth it.
        declick.pending = declick.lastBlockTime != 0 && sinceLastBlock < 100;
    }

    // An offline render is one stream however long the blocks before us take: a gap in wall
    // time there is no pause, and restarting would drop what the delay lines hold.
    if (! in.offline && declick.lastBlockTime != 0 && sinceLastBlock > 250)
    {
        // The host paused us. If its transport kept running, fade back in from dry; if it
        // stopped (or gives no timeline), start at once.
        const auto gap = sinceLastBlock * 0.001 * sampleRate;
        // Continuous means that the timeline advanced by about the wall-clock gap. For 1000 ms at
        // 48000 Hz the gap is 48000 samples and the tolerance 4800 + 7200 = 12000, so an advance
        // of 36000 to 60000 passes. An unknown position on either side fails the test.
        const auto continuous = in.timelinePosition >= 0 && nextTimelinePosition >= 0
                                && std::abs ((double) (in.timelinePosition - nextTimelinePosition) - gap)
                                       <= 0.1 * gap + 0.15 * sampleRate;

        restartRun (product);
        startUp.rampSkip = ! continuous;

        // Starting at 0 lets process() set the target to 1 and begin a ramp, which makes
        // processEffect() treat this as a start block: muted for the latency, then faded in.
        if (continuous && ! in.bypass)
            bypassSmoother.setCurrentAndTargetValue (0.0f);
    }
}

void OutputStage::processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain,
                                 int numChannels, int numSamples, const Block& in, Product& product)
{
    auto& s = startUp;
    const auto wasFirstBlock = firstBlock;
    // True only when a run begins with a ramp, such as after full bypass; a start that skipped the
    // ramp gets neither mute nor watch.
    const auto isStartBlock = firstBlock && bypassSmoother.isSmoothing();

    if (isStartBlock)
    {
        s.muteCount = latency;
        s.watch = true;
        s.watchedSamples = 0;
        s.fadeCount = 0;
    }

    // The latency can change through setLatency() while processDsp() runs, so it is compared
    // before and after.
    const auto latencyBefore = latency;
    product.processDsp (main, sidechain);

    if (latency != latencyBefore)
    {
        if (isStartBlock)
        {
            s.muteCount = latency;
        }
        else if (s.watch && latency > s.watchedSamples)
        {
            // The product's latency grew while the run was young: the dry path now lags
            // behind, so hide the processed signal until it has caught up.
            const auto difference = latency - s.watchedSamples;

            if (s.fadeCount > 0)
            {
                // The fade already under way hides fadeCount samples; the mute after it only has
                // to cover the rest.
                s.postFadeMute = juce::jmax (s.postFadeMute, difference - s.fadeCount);
            }
            else if (bypassSmoother.getCurrentValue() <= 0.0f)
            {
                // Only dry is heard at this point, so a longer mute is enough and no fade-out is
                // needed.
                s.muteCount = juce::jmax (s.muteCount, difference);
            }
            else
            {
                // With a crossfade length of 480, a quarter is 120. A difference of 2000 gives a
                // fade of 120 and a mute of 1880; a difference of 10 gives a fade of 32 and no
                // mute.
                const auto quarter = juce::jmax (1, crossfadeLength / 4);
                const auto shortest = juce::jmin (quarter, 32);
                const auto length = difference < shortest ? shortest : juce::jmin (quarter, difference);
                s.fadeCount = s.fadeLength = length;
                s.fadeStart = bypassSmoother.getCurrentValue();
                s.postFadeMute = juce::jmax (0, difference - length);
            }
        }
    }

    // Cleared only after processDsp(), so isFirstBlock() is still true while the product handles
    // its first block.
    firstBlock = false;

    if (wasFirstBlock)
    {
        s.samplesSinceStart = 0;
        // Read after the latency changes above, so the offset matches the final mute of this
        // start.
        s.productDryOffset = s.muteCount;
    }

    if (product.renderDry (productDryBuffer, numChannels, numSamples))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Blends from the delayed input to the product's own dry signal over 256 samples once
            // the offset has passed: 64 samples later g is 0.25.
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

    // Must run before the bypass mix, so that it gets the processed signal without dry mixed in.
    loudnessMatcher.process (dryBuffer, main, numChannels, numSamples, in.match);

    if (bypassSmoother.isSmoothing() || s.fadeCount > 0)
    {
        auto* const* out = main.getArrayOfWritePointers();
        const auto* const* dry = dryBuffer.getArrayOfReadPointers();

        for (int i = 0; i < numSamples; ++i)
        {
            float e;

            if (s.fadeCount > 0)
            {
                const auto r = s.fadeCount--;
                // Falling half cosine from fadeStart to exactly 0 on the last sample. With a
                // length of 32, r = 17 gives cos(pi / 2), which is half of fadeStart.
                e = (std::cos ((float) (s.fadeLength - r + 1) * pi / (float) s.fadeLength) + 1.0f) * 0.5f * s.fadeStart;

                if (s.fadeCount == 0)
                {
                    s.muteCount = s.postFadeMute;
                    // Setting 0 first and then the target starts a full new ramp, which waits
                    // until the mute has run out.
                    bypassSmoother.setCurrentAndTargetValue (0.0f);
                    bypassSmoother.setTargetValue (in.bypass ? 0.0f : 1.0f);
                }
            }
            else if (s.muteCount > 0)
            {
                // The smoother is not advanced here, so the fade-in keeps its whole length after
                // the mute.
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

        // The watch ends after maximumDelay samples, but not in the middle of a fade.
        if (s.watchedSamples == maximumDelay && s.fadeCount == 0)
            s.watch = false;
    }
}

void OutputStage::processFullyBypassed (juce::AudioBuffer<float>& main, int numChannels, int numSamples, Product& product)
{
    if (const auto wish = product.getDspLatency(); wish >= 0)
    {
        const auto delay = juce::jmin (wish, maximumDelay);

        // Compared with the target, not the current delay, so a crossfade in progress is not
        // started again by each block. This block's dry signal is already delayed; the move shows
        // from the next one.
        if (delay != dryDelay.getTargetDelay())
            dryDelay.moveDelay (delay, crossfadeLength);

        // The bypassed output is now delayed by the product's wish, so that is the latency
        // (the owner tells the host). Changes a host makes during playback reach us only here.
        latency = wish;
    }

    for (int ch = 0; ch < numChannels; ++ch)
        main.copyFrom (ch, 0, dryBuffer, ch, 0, numSamples);

    product.processBypassed (main);

    // Leaving bypass then counts as a new start, with its mute and ramp.
    firstBlock = true;
    startUp.watch = false;
    startUp.fadeCount = 0;
}

void OutputStage::finishBlock (juce::AudioBuffer<float>& main, int numChannels, int numSamples, const Block& in)
{
    deltaSmoother.setTargetValue (in.delta ? 1.0f : 0.0f);

    // At full Delta the output is processed minus dry, so a fully bypassed block becomes silence.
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

    // The declick arrays hold two channels; further ones are left as they are.
    const auto declickChannels = juce::jmin (numChannels, 2);

    if (declick.pending && numSamples > 0)
    {
        // The whole jump is added to the first sample and then fades out. With a last output of
        // 0.5 and a new first sample of 0.1, the jump is 0.4 and the output continues at 0.5.
        for (int ch = 0; ch < declickChannels; ++ch)
            declick.jumps[ch] = declick.lastSamples[ch] - main.getSample (ch, 0);

        declick.position = 0;
        declick.pending = false;
    }

    if (declick.position < declick.length)
    {
        // The correction can span blocks: a length of 309 in blocks of 128 takes 128, 128 and 53
        // samples.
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
        // Taken after Delta and the declick, so a later jump is measured from what was really
        // output.
        for (int ch = 0; ch < declickChannels; ++ch)
            declick.lastSamples[ch] = main.getSample (ch, numSamples - 1);

        // A clock reading of 0 is stored as 1, because 0 means that no block has run.
        declick.lastBlockTime = in.nowMs != 0 ? in.nowMs : 1;
    }

    nextTimelinePosition = in.timelinePosition >= 0 ? in.timelinePosition + numSamples : -1;
}

} // namespace kelvo
