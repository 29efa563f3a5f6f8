#pragma once

#include <shared/PanelEvents.h>

//==============================================================================
/** The back face of the mono VU meter: its picture and the version, no controls (the mono meter
    follows the stereo meter's settings). A press anywhere asks the editor for the front face.
*/
class BackPanel  : public tarn::BackPanelEvents
{
public:
    BackPanel();
    ~BackPanel() override;

    void paint (juce::Graphics&) override;

    //==============================================================================
    juce::Image background;

    /** Where the version text stands. */
    static juce::Rectangle<int> versionArea()       { return { 84, 84, 110, 14 }; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackPanel)
};
