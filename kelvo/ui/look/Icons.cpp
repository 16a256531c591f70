/*
 * Builds each icon as a fresh vector path from fixed coordinates in a 24-unit box. Open strokes
 * are made by polyline and joined with append, which keeps them as separate sub-paths, so no line
 * is drawn between them. The shapes are meant to be stroked: filling them would close the open
 * lines.
 */
#include "kelvo/ui/look/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{

namespace
{
    // The first point has to start a sub-path, and the others extend it. An empty list gives an
    // empty path.
    juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool closed = false)
    {
        juce::Path p;
        bool first = true;

        for (auto pt : points)
        {
            if (first)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);

            first = false;
        }

        if (closed)
            p.closeSubPath();

        return p;
    }

    void append (juce::Path& target, const juce::Path& more)
    {
        target.addPath (more);
    }
} // namespace

juce::Path powerIcon()
{
    juce::Path p;
    // JUCE measures arc angles clockwise from the top, so 40 to 320 degrees leaves an 80-degree
    // gap there, which the vertical bar passes through.
    p.addCentredArc (12.0f, 13.0f, 7.5f, 7.5f, 0.0f, juce::degreesToRadians (40.0f), juce::degreesToRadians (320.0f), true);
    append (p, polyline ({ { 12.0f, 3.5f }, { 12.0f, 11.5f } }));
    return p;
}

juce::Path slidersIcon()
{
    juce::Path p;

    for (auto y : { 7.0f, 12.0f, 17.0f })
        append (p, polyline ({ { 4.0f, y }, { 20.0f, y } }));

    // Each knob is placed by its top-left corner and centred on its line: 5 plus half of 4 gives y
    // = 7 for the first.
    p.addEllipse (13.0f, 5.0f, 4.0f, 4.0f);
    p.addEllipse (6.0f, 10.0f, 4.0f, 4.0f);
    p.addEllipse (11.0f, 15.0f, 4.0f, 4.0f);
    return p;
}

juce::Path undoIcon()
{
    auto p = polyline ({ { 9.0f, 5.0f }, { 4.0f, 10.0f }, { 9.0f, 15.0f } });
    // A new sub-path starts at the arrow's tip; without it the shaft would continue from the lower
    // end of the head at (9, 15).
    p.startNewSubPath (4.0f, 10.0f);
    p.lineTo (14.0f, 10.0f);
    p.cubicTo (18.0f, 10.0f, 20.5f, 12.5f, 20.5f, 15.0f);
    p.cubicTo (20.5f, 17.5f, 18.0f, 20.0f, 14.0f, 20.0f);
    p.lineTo (11.0f, 20.0f);
    return p;
}

juce::Path chevronLeftIcon()
{
    return polyline ({ { 15.0f, 5.0f }, { 8.0f, 12.0f }, { 15.0f, 19.0f } });
}

juce::Path chevronRightIcon()
{
    return polyline ({ { 9.0f, 5.0f }, { 16.0f, 12.0f }, { 9.0f, 19.0f } });
}

juce::Path chevronDownIcon()
{
    return polyline ({ { 6.0f, 9.0f }, { 12.0f, 15.0f }, { 18.0f, 9.0f } });
}

juce::Path arrowRightIcon()
{
    auto p = polyline ({ { 4.0f, 12.0f }, { 19.0f, 12.0f } });
    append (p, polyline ({ { 14.0f, 7.0f }, { 19.0f, 12.0f }, { 14.0f, 17.0f } }));
    return p;
}

juce::Path saveIcon()
{
    auto p = polyline ({ { 12.0f, 4.0f }, { 12.0f, 15.0f } });
    append (p, polyline ({ { 7.5f, 10.5f }, { 12.0f, 15.0f }, { 16.5f, 10.5f } }));
    append (p, polyline ({ { 4.5f, 15.5f }, { 4.5f, 19.5f }, { 19.5f, 19.5f }, { 19.5f, 15.5f } }));
    return p;
}

juce::Path makerMarkIcon()
{
    juce::Path p;
    // The body is one closed outline; the small plus above its right end is two separate strokes
    // crossing at (20, 2.8).
    p.startNewSubPath (6.0f, 7.0f);
    p.lineTo (20.5f, 7.0f);
    p.lineTo (20.5f, 10.0f);
    p.lineTo (16.0f, 11.5f);
    p.lineTo (15.0f, 15.0f);
    p.lineTo (18.0f, 17.0f);
    p.lineTo (18.0f, 19.0f);
    p.lineTo (6.5f, 19.0f);
    p.lineTo (6.5f, 17.0f);
    p.lineTo (9.5f, 15.0f);
    p.lineTo (8.5f, 11.5f);
    p.quadraticTo (4.0f, 11.0f, 2.0f, 8.2f);
    p.quadraticTo (3.5f, 7.0f, 6.0f, 7.0f);
    p.closeSubPath();
    append (p, polyline ({ { 20.0f, 1.2f }, { 20.0f, 4.4f } }));
    append (p, polyline ({ { 18.4f, 2.8f }, { 21.6f, 2.8f } }));
    return p;
}

juce::Path productIcon (const juce::String& svgPathData)
{
    // The parsed path is returned unscaled, so its coordinates must already fit the icon box.
    auto path = juce::Drawable::parseSVGPath (svgPathData);
    return path.isEmpty() ? makerMarkIcon() : path;
}

} // namespace kelvo
