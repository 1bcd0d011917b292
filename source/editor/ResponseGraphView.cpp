#include "editor/ResponseGraphView.h"

void ResponseGraphView::show (const farsound::DesignInputs& values, float distanceDropDb, farsound::Design design, double sampleRate)
{
    const bool same = shown && design == chosen && sampleRate == rate && distanceDropDb == dropDb && values.distance == inputs.distance
                      && values.temperature == inputs.temperature && values.humidity == inputs.humidity && values.dryWet == inputs.dryWet
                      && values.altitude == inputs.altitude;
    if (same)
        return;
    shown = true;
    inputs = values;
    dropDb = distanceDropDb;
    chosen = design;
    rate = sampleRate;
    repaint();
}

void ResponseGraphView::paint (juce::Graphics& g)
{
    // In the window's coordinates (see HeaderPanel::paint).
    g.setOrigin (-getPosition());
    const auto& realised = realisedResponse.levelsDb (inputs, rate, chosen);
    farsound::drawResponseGraph (
        g, getBounds().reduced (sideMargin, edgeMargin),
        { inputs.distance, inputs.temperature, inputs.humidity, inputs.dryWet, inputs.altitude, dropDb, &realised });
}
