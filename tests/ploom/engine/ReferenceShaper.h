#pragma once

#include <cstdint>
#include <vector>

namespace ploom::test
{

// The hit detection and gain computation written the plain way, one sample at a time with
// the exact library functions (four logarithms, two hyperbolic tangents and a power per
// sample) and a monotonic queue for the 30 ms maximum. The engine's fast path is checked
// against it.
class ReferenceShaper
{
public:
    struct Settings
    {
        float attack = 0.0f, sustain = 0.0f, speedMs = 15.0f, lengthMs = 250.0f;
    };

    explicit ReferenceShaper (double sampleRate);

    // Gain in dB and hit flag for every sample of one or two channels; `warmStart` as on the
    // first block of a run.
    void process (const float* const* channels, int numChannels, int numSamples, const Settings&, bool warmStart);

    std::vector<float> gainDb;
    std::vector<std::uint8_t> hits;

private:
    double sampleRate;
    float fs;
    int window, w5, w15;
    float highPassCoefficient;

    float lp[2] {};
    std::vector<float> queueValues;
    std::vector<long long> queueStamps;
    int head = 0, size = 0;
    long long counter = 0;
    float eFast = 0, eSpeed = 0, eTail = 0, eRef = 0, g = 0;
    bool inTail = false, armed = true;
    int tailCounter = 0;

    bool warmRunning = false;
    int warmCount = 0;
    float largest = 0, early = 0;
    double sums[2] {};
    float peaks[2] {};
};

} // namespace ploom::test
