#include "editor/EditorLayout.h"

#include "editor/Palette.h"
#include "editor/ResponseGraph.h"

namespace farsound
{
EditorLayout EditorLayout::forSize (int width, int height)
{
    EditorLayout l;
    l.frame = LayoutFrame::forSize (width, height);
    const int T = l.frame.headerHeight, C1 = l.frame.distanceWidth;
    const int XG = l.frame.groundColumn().getX(), X3 = l.frame.gainColumn().getX();
    using R = juce::Rectangle<int>;

    // The knobs in four groups, each with its accent: the distance, the environment (the air),
    // the ground and the level. Captions are one line of 18 px, left-aligned.
    const auto distanceGroup = palette::magenta, environment = palette::cyan, ground = palette::moss, level = palette::coral;
    auto place = [&l] (Parameter p, juce::Colour accent, R knob, R label, R caption) {
        l.knobs[(size_t) p] = { knob, label, caption, accent };
    };
    place (Parameter::distance, distanceGroup, R (128, T + 66, 204, 204), R (116, T + 282, 228, 24), {});
    place (Parameter::temperature, environment, R (C1 + 88, T + 138, 84, 84), R (C1 + 182, T + 168, 88, 24),
           R (C1 + 182, T + 138, 104, 18));
    place (Parameter::humidity, environment, R (C1 + 88, T + 232, 84, 84), R (C1 + 182, T + 262, 88, 24), R (C1 + 182, T + 232, 104, 18));
    // Altitude: where the distance column is free, right of the distance knob.
    place (Parameter::altitude, environment, R (356, T + 170, 64, 64), R (346, T + 240, 84, 24), R (350, T + 150, 80, 18));
    place (Parameter::distanceAtt, level, R (X3 + 52, T + 50, 74, 74), R (X3 + 132, T + 82, 88, 24), R (X3 + 132, T + 58, 92, 18));
    place (Parameter::dryWet, level, R (X3 + 52, T + 150, 74, 74), R (X3 + 132, T + 182, 88, 24), R (X3 + 132, T + 158, 92, 18));
    place (Parameter::gain, level, R (X3 + 52, T + 242, 74, 74), R (X3 + 132, T + 274, 88, 24), R (X3 + 132, T + 248, 92, 18));
    // The ground column as the level's: the surface's chooser where the first knob would be, the
    // heights below it.
    place (Parameter::sourceHeight, ground, R (XG + 52, T + 150, 74, 74), R (XG + 132, T + 182, 88, 24), R (XG + 132, T + 158, 100, 18));
    place (Parameter::listenerHeight, ground, R (XG + 52, T + 242, 74, 74), R (XG + 132, T + 274, 88, 24), R (XG + 132, T + 248, 100, 18));
    l.groundCaption = { XG + 52, T + 52, 136, 18 };
    l.groundChooser = { XG + 52, T + 72, 168, 28 };

    l.readouts = { {
        { Parameter::temperature, "Temp" },
        { Parameter::humidity, "Humidity" },
        { Parameter::distanceAtt, "Dist Att" },
        { Parameter::dryWet, "Dry/Wet" },
        { Parameter::gain, "Gain" },
        { Parameter::travel, "Travel", true },
    } };
    // Stacked under the meters, a caption and its value 27 px apart from the next: the lines
    // clear of each other with the last above the panel's edge.
    const auto header = l.frame.header();
    for (int k = 0; k < (int) l.readouts.size(); ++k)
    {
        const int x = header.getRight() - 114, y = header.getY() + 169 + 27 * k;
        l.readouts[(size_t) k].captionArea = { x, y, 96, 12 };
        l.readouts[(size_t) k].valueArea = { x, y + 11, 96, 14 };
    }

    l.unitsCaption = { 284, T + 42, 44, 18 };
    l.unitToggle = { 328, T + 38, 72, 24 };
    l.locationCaption = { C1 + 88, T + 52, 136, 18 };
    l.locationChooser = { C1 + 88, T + 72, 190, 28 };

    // The meter box: 106 px in from the header's right edge, 26 px down.
    l.meters = { header.getRight() - 106, header.getY() + 26, 70, 138 };

    // The design buttons sit above the graph's right end, next to the curve they change.
    l.graph = responseGraphArea (l.frame.header());
    l.classicButton = { l.graph.getRight() - 132, l.graph.getY() - 26, 66, 20 };
    l.preciseButton = { l.graph.getRight() - 66, l.graph.getY() - 26, 66, 20 };
    // The travel choice beside them, with the same look.
    const int travelLeft = l.classicButton.getX() - 16 - 3 * 66;
    for (int i = 0; i < 3; ++i)
        l.travelButtons[(size_t) i] = { travelLeft + 66 * i, l.classicButton.getY(), 66, 20 };
    l.travelCaption = { travelLeft - 52, l.classicButton.getY() + 1, 46, 18 };
    return l;
}
} // namespace farsound
