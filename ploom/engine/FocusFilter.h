#pragma once

#include <utility>

namespace ploom
{

// One second-order Butterworth filter (12 dB per octave, -3 dB at the corner) for up to two
// channels: a high-pass or a low-pass on what the detector hears. It is a topology-preserving
// state-variable filter, written as a state-space step so that each sample is a few
// multiply-adds, and it stays well behaved while its corner moves.
//
// The corner glides to a new setting along a logarithmic ramp of 50 ms, with coefficients
// renewed every 16 samples; a move of more than half an octave goes at once. A filter set to its "Off" end glides there and then leaves the
// path: its output is then its input, bit for bit. Switched on, it enters at the "Off" end
// with a clear state and glides to its setting.
class FocusFilter
{
public:
    enum class Kind { highPass, lowPass };

    FocusFilter (Kind, float offHz);

    void prepare (double sampleRate);
    void reset();

    // The setting for the next samples; on = false sends it to its "Off" end. Returns true when
    // the corner jumped there at once (a move of more than half an octave) instead of gliding.
    bool setTarget (bool on, float hz) noexcept;

    // Whether setTarget (on, hz) would change anything.
    bool wouldChange (bool on, float hz) const noexcept;

    // Goes straight to where it is heading (the first block of a run does not glide).
    void finishGlide() noexcept;

    // Whether the filter is in the path (on, or gliding to "Off").
    bool isEngaged() const noexcept { return engaged; }
    bool isGliding() const noexcept { return remainingSteps > 0; }
    float getCornerHz() const noexcept { return cornerHz; }

    // Filters numSamples samples of numChannels (1 or 2) channels from in to out (which may be
    // the same). The filter must be engaged.
    void process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;

    // The filter's magnitude response at hz for its current corner (for tests and displays).
    double magnitudeAt (double hz) const noexcept;

    // The step as a state-space system: state' = A state + b x, y = c state + d x.
    struct Coefficients
    {
        float a11, a12, a21, a22, b1, b2; // state update
        float c1, c2, d;                  // output
    };

    // For a caller that runs the step itself (DetectorFocus's four-sample blocks): valid while
    // the filter is engaged and not gliding. A caller that takes over a filter just switched on
    // starts its state from the first input itself (takeEntering tells it so, once).
    bool isSteady() const noexcept { return engaged && remainingSteps == 0; }
    bool takeEntering() noexcept { return std::exchange (entering, false); }
    const Coefficients& getCoefficients() const noexcept { return k; }
    float* getState (int channel) noexcept { return state[channel]; }

private:

    void setCorner (float hz) noexcept;
    void processSteady (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;

    const Kind kind;
    const float offHz;
    double sampleRate = 44100.0;
    float highestHz = 19845.0f;
    int stepLength = 16;    // samples between coefficient updates while gliding
    int stepsPerGlide = 138;

    bool engaged = false;
    bool leaving = false;   // gliding to "Off", to leave the path on arrival
    bool entering = false;  // just switched on: the state starts from the first input
    float cornerHz, targetHz;
    float stepRatio = 1.0f; // the corner's factor per step while gliding
    int remainingSteps = 0, samplesToStep = 0;
    Coefficients k {};
    float state[2][2] {};   // [channel][ic1, ic2]
};

} // namespace ploom
