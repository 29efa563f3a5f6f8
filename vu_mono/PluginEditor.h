#pragma once

#include "PluginProcessor.h"
#include <shared/display/MeterEditor.h>
#include "FrontPanel.h"
#include "BackPanel.h"

#include <shared/settings/SettingsPoll.h>

//==============================================================================
/** The editor of the mono VU meter, 274 by 167 pixels: the front face with the needle meter, and
    a back face with the name and version.

    A 20 ms timer takes the newest measurement (trying the processor's callback lock, never
    waiting for it), lets the falling needle glide between blocks, runs the Infinity hold and
    latches the over LED; then it brings the hold switch and the dial backlight in line with the
    parameter and the settings. Having no settings controls, the editor reads the settings from the
    store when it opens, when its back face is left and, in the one editor of the process that
    holds the settings poll, every 1501st tick; that read comes after the tick has left the lock.
*/
class TarnKestraMAudioProcessorEditor  : public tarn::MeterEditor,
                                         public juce::Timer,
                                         public juce::ChangeListener
{
public:
    explicit TarnKestraMAudioProcessorEditor (TarnKestraMAudioProcessor&);
    ~TarnKestraMAudioProcessorEditor() override;

    //==============================================================================
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Sets the hold switch from the parameter and draws a changed dial backlight; does nothing
        when update is false. */
    void refreshControls (bool update);

    //==============================================================================
    std::unique_ptr<FrontPanel> frontPanel;
    std::unique_ptr<BackPanel> backPanel;
    tarn::SettingsPoll settingsPoll;
    bool ledLatchedL = false;

private:
    void updateMeter (const tarn::VuSnapshot&);
    int backlightFrame() const;
    void composeDial();

    TarnKestraMAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnKestraMAudioProcessorEditor)
};
