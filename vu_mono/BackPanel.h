#pragma once

#include <shared/display/MonoBackPanel.h>

//==============================================================================
/** The back face of the mono VU meter: its picture and the version, no controls (the mono meter
    follows the stereo meter's settings). A press anywhere asks the editor for the front face.
*/
class BackPanel  : public tarn::MonoBackPanel
{
public:
    BackPanel()  : tarn::MonoBackPanel (84, false) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
