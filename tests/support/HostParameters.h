#pragma once

// The host parameters as a VST 2.4 host reaches them: the framework's legacy calls by index.

#include <juce_audio_processors/juce_audio_processors.h>

namespace tarn::test
{

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
inline float param (juce::AudioProcessor& p, int i)                 { return p.getParameter (i); }
inline void setParam (juce::AudioProcessor& p, int i, float v)      { p.setParameter (i, v); }
inline juce::String paramText (juce::AudioProcessor& p, int i)      { return p.getParameterText (i); }
inline juce::String paramName (juce::AudioProcessor& p, int i)      { return p.getParameterName (i); }
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

} // namespace tarn::test
