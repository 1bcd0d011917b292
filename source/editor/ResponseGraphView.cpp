#include "editor/ResponseGraphView.h"

#include "dsp/ExactlyEqual.h"

void ResponseGraphView::show (const farsound::DesignInputs& values, float distanceDropDb, farsound::Design design, double sampleRate,
                              const farsound::GroundSetting& ground)
{
    const farsound::DesignKey key { values, sampleRate, design };
    if (shown && key == shownKey && ground == shownGround && farsound::exactlyEqual (distanceDropDb, dropDb))
        return;
    shown = true;
    shownKey = key;
    shownGround = ground;
    dropDb = distanceDropDb;
    repaint();
}

void ResponseGraphView::paint (juce::Graphics& g)
{
    // In the window's coordinates (see HeaderPanel::paint).
    g.setOrigin (-getPosition());
    const auto& realised = realisedResponse.levelsDb (shownKey, shownGround);
    farsound::drawResponseGraph (g, areaIn (getBounds()), { shownKey.inputs, dropDb, &realised });
}
