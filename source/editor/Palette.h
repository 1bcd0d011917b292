#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colour scheme: a light paper window with dark ink, a dark header panel and one
// accent colour per control group.
namespace farsound::palette
{
inline const juce::Colour paper { 0xFFE9ECE8 };
inline const juce::Colour paperDeep { 0xFFD8DEDB };
inline const juce::Colour ink { 0xFF182024 };
inline const juce::Colour softInk { 0xFF5D6669 };
inline const juce::Colour graphBg { 0xFF151B1D };
inline const juce::Colour cyan { 0xFF18D7E7 };
inline const juce::Colour magenta { 0xFFC02CFF };
inline const juce::Colour coral { 0xFFEF3F36 };
inline const juce::Colour moss { 0xFF5DB83A };      // the ground's
inline const juce::Colour mutedLine { 0x55253134 }; // always semi-transparent

// Colours used by one drawing routine each.
inline const juce::Colour knobFaceLight { 0xFFF7F8F6 };
inline const juce::Colour knobFaceMid { 0xFFE6EBE9 };
inline const juce::Colour knobFaceDark { 0xFFC9CFCE };
inline const juce::Colour knobRim { 0xFFAEB7B7 };
inline const juce::Colour sliderTrack { 0xFFBFC8C9 };
inline const juce::Colour menuBackground { 0xFFF2F2F2 };
inline const juce::Colour menuText { 0xFF23282C };
inline const juce::Colour menuHighlight { 0xFF3875D7 };
inline const juce::Colour meterBox { 0xFF0F1517 };
inline const juce::Colour iconBox { 0xFF0E1214 };
inline const juce::Colour graphBackground { 0xFF101618 };
inline const juce::Colour realisedLine { 0xFFB9A57E }; // the installed cascade, under the target
} // namespace farsound::palette
