/*
 * Builds a page of faceplates and a page of output strips, both drawn without a screen. The plates
 * paint themselves from a finish and a variant number. The strips get their look by feeding
 * made-up sample blocks to a meter source and ticking the strip with made-up times, all inside the
 * cell's constructor, so a cell is finished before it is first painted and does not depend on the
 * wall clock.
 */
#include "QuarnPages.h"

#include "kelvo/dsp/LevelMeterSource.h"
#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/quarn/Faceplate.h"
#include "kelvo/ui/widgets/quarn/OutputStrip.h"

#include "ploom/plugin/PloomProcessor.h"

#include <cmath>

namespace gallery
{

namespace
{
    // A faceplate with room around it for its shadows.
    class PlateCell : public juce::Component
    {
    public:
        PlateCell (kelvo::quarn::Finish f, int v) : finish (f), variant (v) {}

        void paint (juce::Graphics& g) override
        {
            // The 32 taken off on each side matches the 64 that makePlatePage adds to the cell
            // sizes; change both together or the plate no longer has its stated size.
            kelvo::quarn::drawFaceplate (cache, g, *this, getLocalBounds().reduced (32), finish, variant);
        }

    private:
        kelvo::quarn::FaceplateCache cache;
        kelvo::quarn::Finish finish;
        int variant;
    };

    float gainOf (float db)
    {
        return std::pow (10.0f, db / 20.0f);
    }

    // One strip with its own meter source and Output knob, showing one state set up by hand.
    class StripCell : public juce::Component
    {
    public:
        StripCell (ploom::PloomProcessor& processor, float steadyDb, float firstPeakDb, int channels, float rightDb)
            : knob (*processor.getParameterTree().getParameter ("output"), &processor.getUndoManager(), "Output",
                    kelvo::Knob::Style::bipolar),
              strip (source, { &knob }, "Output"),
              steady (steadyDb), right (rightDb), numChannels (channels)
        {
            strip.finishProvider = [] { return kelvo::quarn::Finish::purple; };
            addAndMakeVisible (strip);
            setSize (76, 440);

            // A first peak, then half a second of the steady level.
            feed (firstPeakDb, firstPeakDb);
            strip.tick (1.0);

            for (int i = 1; i <= 30; ++i)
            {
                // Thirty steps of 1/60 carry the time from 1.0 to 1.5. For "held peak" that means
                // one block at -4 dB followed by thirty at -20 dB on the left.
                feed (steady, right);
                strip.tick (1.0 + i / 60.0);
            }
        }

        void resized() override { strip.setBounds (getLocalBounds()); }

    private:
        void feed (float leftDb, float rightDb)
        {
            float l[32] = {}, r[32] = {};
            // One sample carries the whole level and the rest stay zero, so the block's peak is
            // the wanted gain: -20 dB gives 0.1, 0 dB gives 1. At -100 dB or below the block is
            // pure silence, as in the "quiet" state.
            l[3] = leftDb > -100.0f ? gainOf (leftDb) : 0.0f;
            r[7] = rightDb > -100.0f ? gainOf (rightDb) : 0.0f;
            const float* data[] = { l, r };
            source.addBlock (data, numChannels, 32);
        }

        // The strip is built from the source and the knob, so it must stay declared after them: it
        // is then constructed last and destroyed first.
        kelvo::LevelMeterSource source;
        kelvo::Knob knob;
        kelvo::quarn::OutputStrip strip;
        float steady, right;
        int numChannels;
    };
} // namespace

std::unique_ptr<Sheet> makePlatePage()
{
    auto sheet = std::make_unique<Sheet> ("Faceplates", 1100);
    sheet->needsScreen = false;
    using kelvo::quarn::Finish;

    for (auto [finish, name] : { std::pair { Finish::purple, "purple" }, std::pair { Finish::black, "black" } })
    {
        sheet->section (juce::String ("Finish ") + name);
        // The cell is 746 x 214. The next one starts at 20 + 746 + 18 = 784 and ends at 924,
        // inside the limit of 1080, so both plates of a finish share a row.
        sheet->add ("control plate, variant 7, 682 x 150", std::make_unique<PlateCell> (finish, 7), 682 + 64, 150 + 64);
        sheet->add ("output strip, variant 37, 76 x 440", std::make_unique<PlateCell> (finish, 37), 76 + 64, 440 + 64);
    }

    return sheet;
}

std::unique_ptr<Sheet> makeStripPage (ploom::PloomProcessor& processor)
{
    auto sheet = std::make_unique<Sheet> ("Output strip", 760);
    sheet->needsScreen = false;
    sheet->section ("States (purple finish)");

    const struct
    {
        const char* caption;
        float steady, firstPeak;
        int channels;
        float right;
    } states[] = {
        { "quiet", -120.0f, -120.0f, 2, -120.0f },
        { "-3 dB", -3.0f, -3.0f, 2, -3.5f },
        { "clipping, lamps", -2.0f, 0.0f, 2, -2.5f },
        { "held peak", -20.0f, -4.0f, 2, -22.0f },
        { "mono, -9 dB", -9.0f, -9.0f, 1, -9.0f },
    };

    for (const auto& s : states)
        sheet->add (s.caption, std::make_unique<StripCell> (processor, s.steady, s.firstPeak, s.channels, s.right), 76, 440);

    return sheet;
}

} // namespace gallery
