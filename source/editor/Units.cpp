#include "Units.h"

#include "dsp/ParameterTable.h"

namespace
{
farsound::Units unitsFor (bool metric) { return metric ? farsound::Units::metric : farsound::Units::imperial; }
} // namespace

namespace farsound
{
juce::String formatDistanceTextForUnits (float normalisedDistance, bool metric)
{
    return parameterRow (Parameter::distance).displayText (normalisedDistance, unitsFor (metric));
}
} // namespace farsound

juce::String formatTemperatureTextForUnits (float normalisedTemperature, bool metric)
{
    return farsound::parameterRow (farsound::Parameter::temperature).displayText (normalisedTemperature, unitsFor (metric));
}
