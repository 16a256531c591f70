/*
 * Folds two second-order filters into precomputed matrices, so four outputs and the next state
 * come straight from the current state and four inputs. start builds the matrices and loads the
 * states, process works through the chunks, and stop gives the states back. Between calls, state
 * belongs to the start of the open block and pending holds the inputs received since; state moves
 * on only when the fourth input arrives. The matrices are a snapshot, so the filters' coefficients
 * must not change between start and stop.
 */
#include "ploom/engine/FocusBlocks.h"

#include <algorithm>

namespace ploom
{

using kelvo::Float4;

namespace
{
// A filter out of the path passes its input: no state, output = input.
FocusFilter::Coefficients stepOf (const FocusFilter& f)
{
    if (f.isEngaged())
        return f.getCoefficients();

    FocusFilter::Coefficients pass {};
    pass.d = 1.0f;
    return pass;
}

using Matrix = double[4][4];

// result must not be the same array as a or b, because it is written while they are still being
// read.
void multiply (const Matrix& a, const Matrix& b, Matrix& result)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[r][k] * b[k][c];
            result[r][c] = sum;
        }
}
} // namespace

void FocusBlocks::build (const FocusFilter& lowCut, const FocusFilter& highCut) noexcept
{
    const auto h = stepOf (lowCut);  // first: the high-pass
    const auto l = stepOf (highCut); // then the low-pass, on the high-pass's output

    // One system with the state (high-pass 1, 2, low-pass 1, 2).
    Matrix a {};
    // The high-pass output, h.c times its state plus h.d times the input, is the low-pass input.
    // Substituting it gives the l.b * h.c terms in the lower left and the l.b * h.d terms in b.
    // The upper right stays zero because nothing flows back into the high-pass.
    a[0][0] = h.a11; a[0][1] = h.a12;
    a[1][0] = h.a21; a[1][1] = h.a22;
    a[2][0] = (double) l.b1 * h.c1; a[2][1] = (double) l.b1 * h.c2; a[2][2] = l.a11; a[2][3] = l.a12;
    a[3][0] = (double) l.b2 * h.c1; a[3][1] = (double) l.b2 * h.c2; a[3][2] = l.a21; a[3][3] = l.a22;
    const double b[4] = { h.b1, h.b2, (double) l.b1 * h.d, (double) l.b2 * h.d };
    const double c[4] = { (double) l.d * h.c1, (double) l.d * h.c2, l.c1, l.c2 };
    const double d = (double) l.d * h.d;

    Matrix powers[5] {};
    for (int i = 0; i < 4; ++i)
        powers[0][i][i] = 1.0;
    // The fourth power carries the state across a whole block; the lower ones serve the samples
    // inside it.
    for (int n = 1; n <= 4; ++n)
        multiply (a, powers[n - 1], powers[n]);

    // c A^t and A^t b.
    double cPow[4][4] {}, powB[4][4] {};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
            {
                cPow[t][k] += c[j] * powers[t][j][k];
                powB[t][k] += powers[t][k][j] * b[j];
            }

    float p[4][4], q[4][4], m[4][4], r[4][4];

    for (int t = 0; t < 4; ++t)      // sample in the block, or row of the state
        for (int k = 0; k < 4; ++k)  // state, or input of the block
        {
            // The arrays are filled as [column][row], so that each load below picks up one whole
            // column.
            p[k][t] = (float) cPow[t][k];

            double fromInput = 0.0;
            // Input k reaches output t through t - 1 - k further state steps: input 1 acts on
            // output 3 through c A b. For t == k only d applies, and for t < k the weight stays
            // zero, which is what allows outputs from an unfinished block.
            if (t > k)
                for (int j = 0; j < 4; ++j)
                    fromInput += cPow[t - 1 - k][j] * b[j];
            q[k][t] = (float) (t == k ? d : fromInput);

            m[k][t] = (float) powers[4][t][k];
            // Input k passes through 3 - k more steps before the block ends, so input 3
            // contributes b itself and input 0 contributes A^3 b.
            r[k][t] = (float) powB[3 - k][t];
        }

    for (int k = 0; k < 4; ++k)
    {
        mats.p[k] = Float4::load (p[k]);
        mats.q[k] = Float4::load (q[k]);
        mats.m[k] = Float4::load (m[k]);
        mats.r[k] = Float4::load (r[k]);
    }
}

void FocusBlocks::start (FocusFilter& lowCut, FocusFilter& highCut, int numChannels, const float* const* in) noexcept
{
    build (lowCut, highCut);
    channels = std::clamp (numChannels, 1, 2);
    const auto entering = highCut.takeEntering();
    const auto h = stepOf (lowCut);

    // Both channels are loaded even in mono; process then leaves the second state alone and stop
    // writes it back unchanged.
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* hs = lowCut.getState (ch);
        const auto* ls = highCut.getState (ch);
        auto l1 = ls[1];

        // A low-pass at rest on a constant input holds it in its second state: it starts from
        // what the high-pass gives for the first input, as FocusFilter itself does.
        if (entering && ch < channels)
            l1 = h.c1 * hs[0] + h.c2 * hs[1] + h.d * in[ch][0];

        state[ch] = Float4::set (hs[0], hs[1], ls[0], l1);
    }

    numPending = 0;
    running = true;
}

void FocusBlocks::stop (FocusFilter& lowCut, FocusFilter& highCut) noexcept
{
    if (! running)
        return;

    running = false;

    // These are the states at the start of the open block, so they must be in the filters before
    // the pending inputs are replayed.
    for (int ch = 0; ch < 2; ++ch)
    {
        float s[4];
        state[ch].store (s);
        auto* h = lowCut.getState (ch);
        auto* l = highCut.getState (ch);
        h[0] = s[0]; h[1] = s[1];
        l[0] = s[2]; l[1] = s[3];
    }

    if (numPending == 0)
        return;

    // The inputs of the unfinished block, stepped through the filters themselves.
    float scratch[2][4];
    const float* in[2] = { pending[0], pending[1] };
    float* out[2] = { scratch[0], scratch[1] };

    // process has already delivered these outputs, so the replay matters only for the states. The
    // high-pass result is still kept in scratch, because the low-pass needs it as input.
    if (lowCut.isEngaged())
        lowCut.process (in, out, channels, numPending);
    else
        for (int ch = 0; ch < channels; ++ch)
            std::copy (pending[ch], pending[ch] + numPending, scratch[ch]);

    if (highCut.isEngaged())
        highCut.process (out, out, channels, numPending);

    numPending = 0;
}

// Matrix times vector by columns: each state value and each input scales one column, and the sum
// holds the four outputs.
inline Float4 FocusBlocks::outputs (Float4 s, Float4 x) const noexcept
{
    const auto& k = mats;
    return ((k.p[0] * s.spread<0>() + k.p[1] * s.spread<1>()) + (k.p[2] * s.spread<2>() + k.p[3] * s.spread<3>()))
         + ((k.q[0] * x.spread<0>() + k.q[1] * x.spread<1>()) + (k.q[2] * x.spread<2>() + k.q[3] * x.spread<3>()));
}

// The same column scheme with m and r gives the state four samples later, so it is valid only once
// all four inputs are known.
inline Float4 FocusBlocks::advance (Float4 s, Float4 x) const noexcept
{
    const auto& k = mats;
    return ((k.m[0] * s.spread<0>() + k.m[1] * s.spread<1>()) + (k.m[2] * s.spread<2>() + k.m[3] * s.spread<3>()))
         + ((k.r[0] * x.spread<0>() + k.r[1] * x.spread<1>()) + (k.r[2] * x.spread<2>() + k.r[3] * x.spread<3>()));
}

void FocusBlocks::process (const float* const* in, float* const* out, int numSamples) noexcept
{
    int i = 0;

    // Completes the block the last chunk left open.
    if (numPending > 0)
    {
        const auto before = numPending;
        const auto taken = std::min (4 - numPending, numSamples);

        for (int ch = 0; ch < channels; ++ch)
        {
            std::copy (in[ch], in[ch] + taken, pending[ch] + numPending);
            float y[4];
            // Computes the whole block again from its unchanged starting state and copies only the
            // new outputs. With two inputs pending and a chunk of one, taken is 1, y[2] goes to
            // out[ch][0], and the block stays open with three.
            outputs (state[ch], Float4::load (pending[ch])).store (y);
            std::copy (y + before, y + before + taken, out[ch]);
        }

        numPending += taken;
        i = taken;

        if (numPending == 4)
        {
            for (int ch = 0; ch < channels; ++ch)
                state[ch] = advance (state[ch], Float4::load (pending[ch]));

            numPending = 0;
        }
    }

    // If the block is still open, the chunk ran out inside it and nothing is left to process.
    if (numPending == 0)
    {
        if (channels == 2)
        {
            auto s0 = state[0], s1 = state[1];

            for (; i + 4 <= numSamples; i += 4)
            {
                const auto x0 = Float4::load (in[0] + i), x1 = Float4::load (in[1] + i);
                outputs (s0, x0).store (out[0] + i);
                outputs (s1, x1).store (out[1] + i);
                s0 = advance (s0, x0);
                s1 = advance (s1, x1);
            }

            state[0] = s0;
            state[1] = s1;
        }
        else
        {
            auto s0 = state[0];

            for (; i + 4 <= numSamples; i += 4)
            {
                const auto x0 = Float4::load (in[0] + i);
                outputs (s0, x0).store (out[0] + i);
                s0 = advance (s0, x0);
            }

            state[0] = s0;
        }

        // The start of the next block: its outputs so far, from the inputs so far.
        if (i < numSamples)
        {
            // Between 1 and 3 samples remain here, as the loops above stop only when fewer than
            // four are left.
            numPending = numSamples - i;

            for (int ch = 0; ch < channels; ++ch)
            {
                // The inputs still to come have zero weight in the outputs copied below, but a
                // stale infinity or NaN times zero would still spoil them.
                std::fill (pending[ch], pending[ch] + 4, 0.0f);
                std::copy (in[ch] + i, in[ch] + numSamples, pending[ch]);
                float y[4];
                outputs (state[ch], Float4::load (pending[ch])).store (y);
                std::copy (y, y + numPending, out[ch] + i);
            }
        }
    }
}

} // namespace ploom
