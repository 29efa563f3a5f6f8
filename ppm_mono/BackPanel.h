#pragma once

#include <shared/display/MonoBackPanel.h>

//==============================================================================
/** The back face of the mono PPM: its picture and the version text, nothing to set. A press
    anywhere on it asks the editor for the front face, which reads the settings again. */
class BackPanel  : public tarn::MonoBackPanel
{
public:
    BackPanel()  : tarn::MonoBackPanel (82, true) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
