#pragma once

#include "PluginProcessor.h"
#include <shared/display/MeterEditor.h>
#include "FrontPanel.h"
#include "BackPanel.h"

//==============================================================================
/** The editor of the stereo PPM, 540 by 167 pixels: the front face with the two PPM needle
    meters, and the back face with the meter settings.

    A 30 ms timer takes the newest measurement (trying the processor's callback lock, never waiting
    for it), lets falling needles and holds glide between blocks, runs the Infinity hold, latches
    the over lamps and restarts the holds on a click on either meter; then it brings the controls
    in line with the settings and parameters. The panels' change messages apply the controls, and
    the back face's command messages apply the four knobs whose values it shows as text.
*/
class TarnOrvelAudioProcessorEditor  : public tarn::MeterEditor,
                                       public juce::Timer,
                                       public juce::ChangeListener
{
public:
    explicit TarnOrvelAudioProcessorEditor (TarnOrvelAudioProcessor&);
    ~TarnOrvelAudioProcessorEditor() override;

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
    void updateMeters (const tarn::PpmSnapshot&);
    void showLrmsPicture();

    TarnOrvelAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnOrvelAudioProcessorEditor)
};
