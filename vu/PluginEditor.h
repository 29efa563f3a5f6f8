#pragma once

#include "PluginProcessor.h"
#include "FrontPanel.h"
#include <shared/display/MeterEditor.h>
#include "BackPanel.h"

//==============================================================================
/** The editor of the stereo VU meter, 540 by 167 pixels: the front face with the two needle
    meters, and the back face with the meter settings.

    A 20 ms timer takes the newest measurement (trying the processor's callback lock, never
    waiting for it), lets falling needles glide between blocks, runs the Infinity hold and latches
    the over LEDs; then it brings the controls in line with the settings and parameters. The
    panels' change messages apply the controls, and the back face's command messages apply the
    three knobs whose values it shows as text.
*/
class TarnKestraAudioProcessorEditor  : public tarn::MeterEditor,
                                        public juce::Timer,
                                        public juce::ChangeListener
{
public:
    explicit TarnKestraAudioProcessorEditor (TarnKestraAudioProcessor&);
    ~TarnKestraAudioProcessorEditor() override;

    //==============================================================================
    void handleCommandMessage (int commandId) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Sets the controls from the settings and parameters; does nothing when update is false. */
    void refreshControls (bool update);

    //==============================================================================
    std::unique_ptr<FrontPanel> frontPanel;
    std::unique_ptr<BackPanel> backPanel;
    bool ledLatchedR = false;
    bool ledLatchedL = false;

private:
    void updateMeters (const tarn::VuSnapshot&);
    void composeFrontPicture();
    int backlightFrame() const;

    TarnKestraAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnKestraAudioProcessorEditor)
};
