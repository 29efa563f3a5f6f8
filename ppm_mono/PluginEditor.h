#pragma once

#include "PluginProcessor.h"
#include <shared/display/MeterEditor.h>
#include "FrontPanel.h"
#include "BackPanel.h"

#include <shared/settings/SettingsPoll.h>

//==============================================================================
/** The editor of the mono PPM, 274 by 167 pixels: the front face with the one needle meter, and a
    back face with the name and version.

    A 30 ms timer takes the newest measurement (trying the processor's callback lock, never waiting
    for it), lets a falling needle glide between blocks, runs the Infinity hold and latches the over
    lamp, and keeps the hold switch in line with the Hold parameter. Having no settings controls,
    the editor reads the stereo PPM's stored settings when it opens, when its back face is left and,
    in the one editor of the process that holds the settings poll, about every 45 seconds: always
    after it has left the callback lock, so that the audio thread never waits for the store.
*/
class TarnOrvelMAudioProcessorEditor  : public tarn::MeterEditor,
                                        public juce::Timer,
                                        public juce::ChangeListener
{
public:
    explicit TarnOrvelMAudioProcessorEditor (TarnOrvelMAudioProcessor&);
    ~TarnOrvelMAudioProcessorEditor() override;

    //==============================================================================
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Sets the hold switch from the Hold parameter; does nothing when update is false. */
    void refreshControls (bool update);

    //==============================================================================
    std::unique_ptr<FrontPanel> frontPanel;
    std::unique_ptr<BackPanel> backPanel;
    bool ledLatchedL = false;
    tarn::SettingsPoll settingsPoll;

private:
    void updateMeter (const tarn::PpmSnapshot&);

    TarnOrvelMAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnOrvelMAudioProcessorEditor)
};
