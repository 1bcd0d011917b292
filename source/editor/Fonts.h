#pragma once

#include <juce_graphics/juce_graphics.h>

namespace farsound
{
// The default sans-serif face at a height, plain or bold. JUCE 8 builds fonts from
// FontOptions; its legacy metrics keep text the same size as under JUCE 7.
inline juce::Font editorFont (float height, bool bold)
{
    const int style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, style).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height, style);
#endif
}
} // namespace farsound
