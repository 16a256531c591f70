/*
 * Draws the collected sweep frames as a level graph above a gain graph, both on one time axis.
 * add() appends frames, and their index is the only clock: 1000 frames make a second. draw() lays
 * out the areas and axes, folds the frames into one column per pixel, then paints the input fill,
 * the output line, the gain bars and the hit markers, later ones over earlier ones. writePng()
 * takes that image at its default size and puts it in place through a temporary file.
 */
#include "RunPlot.h"

#include "kelvo/ui/look/Fonts.h"

namespace ploom::render
{

namespace
{
    const auto background = juce::Colour (0xff14161a);
    const auto panel = juce::Colour (0xff1c1f25);
    const auto grid = juce::Colour (0xff2c3038);
    const auto text = juce::Colour (0xffc9ced6);
    const auto inputColour = juce::Colour (0xff7d8593);
    const auto outputColour = juce::Colour (0xffffa23a);
    const auto gainBoost = juce::Colour (0xff4cc38a);
    const auto gainCut = juce::Colour (0xffe0605a);
    const auto hitColour = juce::Colour (0xfff2f2f2);

    // The visible ranges in dB, with gainRange used both up and down. Values beyond them are held
    // at the edge of their graph by levelY and gainY in draw().
    constexpr float levelTop = 6.0f, levelBottom = -60.0f, gainRange = 18.0f;

    // What one pixel column of the plot shows.
    struct Column
    {
        // Starting values for the folding in draw(). -120 lies below levelBottom, so a level that
        // can show always replaces it, and a gain of 0 gives way to any other.
        float input = -120.0f, output = -120.0f, gain = 0.0f;
        bool hit = false;
    };

    juce::String secondsLabel (double s)
    {
        // One decimal only below 10 s and off a whole second: 0.5 gives "0.5 s", 2.0 gives "2 s".
        // The tolerance is for times summed from 0.1 steps, which may miss a whole second by a
        // rounding error.
        return juce::String (s, s < 10.0 && std::abs (s - std::round (s)) > 1e-9 ? 1 : 0) + " s";
    }

    juce::String decibelLabel (float db)
    {
        // The sign is put in front by hand, so the digits come from the absolute value and zero
        // gets no sign. The cast drops fractions; the grid passes whole decibels.
        return (db > 0 ? "+" : db < 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String()) + juce::String (std::abs ((int) db)) + " dB";
    }
} // namespace

void RunPlot::add (const SweepFrame* newFrames, int count)
{
    frames.insert (frames.end(), newFrames, newFrames + count);
}

juce::Image RunPlot::draw (const juce::String& title, int width, int height) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    const auto margin = juce::Rectangle<float> (0, 0, (float) width, (float) height).reduced (20.0f);
    // Each removeFrom call cuts a strip off the rectangle and returns it, so the order sets the
    // layout. At 1400 x 760 the margin leaves 1360 x 720; without title, left labels and time
    // labels 1304 x 656 remain, split into about 420 for level, an 18 gap and 218 for gain.
    auto area = margin;
    auto titleRow = area.removeFromTop (34.0f);
    area.removeFromLeft (56.0f);
    area.removeFromBottom (30.0f);

    const auto levelArea = area.removeFromTop (area.getHeight() * 0.64f);
    area.removeFromTop (18.0f);
    const auto gainArea = area;

    g.setColour (text);
    g.setFont (kelvo::interFont (18.0f, 2));
    g.drawText (title, titleRow.removeFromLeft (titleRow.getWidth() * 0.6f), juce::Justification::centredLeft);

    // Legend.
    {
        auto legend = titleRow;
        g.setFont (kelvo::interFont (13.0f, 1));
        const std::pair<juce::Colour, const char*> items[] = {
            { inputColour, "input level" }, { outputColour, "output level" }, { gainBoost, "gain (boost)" },
            { gainCut, "gain (cut)" },     { hitColour, "hit" },
        };
        // Runs backwards because items are cut from the right edge, which makes them read in list
        // order from left to right. The last one, "hit", needs less width: 4 x 104 + 54 = 470 in
        // all.
        for (int i = (int) std::size (items); --i >= 0;)
        {
            auto item = legend.removeFromRight (i == 4 ? 54.0f : 104.0f);
            g.setColour (items[i].first);
            g.fillRoundedRectangle (item.removeFromLeft (12.0f).withSizeKeepingCentre (12.0f, 12.0f), 2.0f);
            item.removeFromLeft (6.0f);
            g.setColour (text);
            g.drawText (items[i].second, item, juce::Justification::centredLeft);
        }
    }

    for (const auto& a : { levelArea, gainArea })
    {
        g.setColour (panel);
        g.fillRect (a);
    }

    // The floor of one millisecond keeps xFor from dividing by zero when there are no frames.
    const auto totalSeconds = juce::jmax (0.001, frames.size() / 1000.0);
    const auto xFor = [&] (double seconds) { return levelArea.getX() + (float) (seconds / totalSeconds) * levelArea.getWidth(); };
    // The range is given top first because y grows downwards. Over the 66 dB from +6 to -60, 0 dB
    // lands 6/66, or one eleventh, of the way down.
    const auto levelY = [&] (float db) { return juce::jmap (juce::jlimit (levelBottom, levelTop, db), levelTop, levelBottom, levelArea.getY(), levelArea.getBottom()); };
    const auto gainY = [&] (float db) { return juce::jmap (juce::jlimit (-gainRange, gainRange, db), gainRange, -gainRange, gainArea.getY(), gainArea.getBottom()); };

    // Grid and axes.
    g.setFont (kelvo::interFont (12.5f, 0));

    // Starts at 0 dB and goes down in twelves to -60. These values are exact in float, so the test
    // for the brighter zero line can use ==.
    for (float db = levelTop - 6.0f; db >= levelBottom; db -= 12.0f)
    {
        g.setColour (db == 0.0f ? grid.brighter (0.4f) : grid);
        g.drawHorizontalLine ((int) levelY (db), levelArea.getX(), levelArea.getRight());
        g.setColour (text);
        g.drawText (decibelLabel (db), juce::Rectangle<float> (margin.getX(), levelY (db) - 8.0f, 52.0f, 16.0f), juce::Justification::centredRight);
    }

    for (const auto db : { 12.0f, 6.0f, 0.0f, -6.0f, -12.0f })
    {
        g.setColour (db == 0.0f ? grid.brighter (0.4f) : grid);
        g.drawHorizontalLine ((int) gainY (db), gainArea.getX(), gainArea.getRight());
        g.setColour (text);
        g.drawText (decibelLabel (db), juce::Rectangle<float> (margin.getX(), gainY (db) - 8.0f, 52.0f, 16.0f), juce::Justification::centredRight);
    }

    const double steps[] = { 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 30.0, 60.0, 120.0, 300.0 };
    auto step = steps[0];
    // Takes the first step that cuts the run into at most 12 parts. For 10 s, steps of 0.1, 0.25
    // and 0.5 give 100, 40 and 20 parts; 1.0 gives 10 and is used.
    for (auto s : steps)
        if (totalSeconds / s <= 12.0) { step = s; break; }

    // The small allowance keeps the label at the very end when the summed t has drifted just past
    // totalSeconds.
    for (double t = 0.0; t <= totalSeconds + 1e-9; t += step)
    {
        const auto x = xFor (t);
        g.setColour (grid);
        g.drawVerticalLine ((int) x, levelArea.getY(), levelArea.getBottom());
        g.drawVerticalLine ((int) x, gainArea.getY(), gainArea.getBottom());
        g.setColour (text);
        g.drawText (secondsLabel (t), juce::Rectangle<float> (x - 40.0f, gainArea.getBottom() + 6.0f, 80.0f, 16.0f), juce::Justification::centred);
    }

    g.setColour (text);
    g.drawText ("level", juce::Rectangle<float> (levelArea.getX() + 8.0f, levelArea.getY() + 4.0f, 100.0f, 16.0f), juce::Justification::centredLeft);
    g.drawText ("applied gain", juce::Rectangle<float> (gainArea.getX() + 8.0f, gainArea.getY() + 4.0f, 140.0f, 16.0f), juce::Justification::centredLeft);

    // Comes after the axes, so an empty run still yields a complete picture with the reason
    // written in it.
    if (frames.empty())
    {
        g.drawText ("no frames: the shaper did not run (bypassed?)", levelArea, juce::Justification::centred);
        return image;
    }

    // One column per pixel: the loudest level and the gain of largest magnitude in it.
    const auto numColumns = juce::jmax (1, (int) levelArea.getWidth());
    std::vector<Column> columns ((size_t) numColumns);

    for (size_t k = 0; k < frames.size(); ++k)
    {
        // Scales the frame index to a column: with 10000 frames and 1304 columns, frame 5000 goes
        // to column 652. The cast to double avoids an integer division that would give 0 for every
        // k.
        auto& c = columns[(size_t) juce::jlimit (0, numColumns - 1, (int) ((double) k / frames.size() * numColumns))];
        const auto& f = frames[k];
        c.input = juce::jmax (c.input, f.inputDb);
        c.output = juce::jmax (c.output, f.outputDb);
        // Magnitudes are compared but the signed value is kept, so -9 dB beats +4 dB and still
        // shows as a cut.
        if (std::abs (f.gainDb) > std::abs (c.gain))
            c.gain = f.gainDb;
        // One hit frame marks the whole column, so a hit is not lost when many frames share a
        // pixel.
        c.hit = c.hit || f.hit != 0;
    }

    juce::Path input, output;
    // The input is a closed shape for filling: it starts on the floor at the left, follows the
    // levels and returns to the floor at the right. The output is an open line and so starts at
    // its first level.
    input.startNewSubPath (levelArea.getX(), levelArea.getBottom());

    for (int x = 0; x < numColumns; ++x)
    {
        const auto px = levelArea.getX() + (float) x + 0.5f;
        input.lineTo (px, levelY (columns[(size_t) x].input));
        if (x == 0)
            output.startNewSubPath (px, levelY (columns[(size_t) x].output));
        else
            output.lineTo (px, levelY (columns[(size_t) x].output));
    }

    input.lineTo (levelArea.getRight(), levelArea.getBottom());
    input.closeSubPath();

    g.setColour (inputColour.withAlpha (0.55f));
    g.fillPath (input);
    g.setColour (outputColour);
    g.strokePath (output, juce::PathStrokeType (1.4f));

    const auto zero = gainY (0.0f);

    for (int x = 0; x < numColumns; ++x)
    {
        const auto gain = columns[(size_t) x].gain;
        // At the default height a decibel is about 6 pixels, so a gain below 0.05 dB would be a
        // bar of less than a third of a pixel.
        if (std::abs (gain) < 0.05f)
            continue;
        const auto y = gainY (gain);
        g.setColour (gain > 0.0f ? gainBoost : gainCut);
        // The bar hangs between the zero line and the gain. A boost has the smaller y and a cut
        // the larger, hence the minimum for the top edge and the absolute height.
        g.fillRect (juce::Rectangle<float> (levelArea.getX() + (float) x, juce::jmin (y, zero), 1.0f, std::abs (y - zero)));
    }

    for (int x = 0; x < numColumns; ++x)
    {
        if (! columns[(size_t) x].hit)
            continue;
        const auto px = levelArea.getX() + (float) x + 0.5f;
        g.setColour (hitColour.withAlpha (0.35f));
        // Translucent, so the levels stay visible behind it. It starts just below the 9 pixel
        // marker drawn next.
        g.drawLine (px, levelArea.getY() + 10.0f, px, levelArea.getBottom(), 1.0f);
        juce::Path marker;
        marker.addTriangle (px - 5.0f, levelArea.getY(), px + 5.0f, levelArea.getY(), px, levelArea.getY() + 9.0f);
        g.setColour (hitColour);
        g.fillPath (marker);
    }

    return image;
}

juce::String RunPlot::writePng (const juce::File& file, const juce::String& title) const
{
    const auto image = draw (title);
    // The picture is written beside the target first, so a failed write leaves an existing file as
    // it was.
    juce::TemporaryFile temp (file);

    {
        // The inner scope closes the stream before the temporary file is moved over the target; an
        // open file could block the move or lack its last bytes.
        auto stream = temp.getFile().createOutputStream();
        juce::PNGImageFormat png;

        if (stream == nullptr || stream->failedToOpen() || ! png.writeImageToStream (image, *stream))
            return "cannot write " + file.getFullPathName();
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return "cannot write " + file.getFullPathName();

    return {};
}

} // namespace ploom::render
