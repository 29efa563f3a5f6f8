/*
 * Runs the VU meter's editor. A 20 ms timer copies the processor's newest needle, hold and over
 * values under its callback lock and pushes them into the two meters. It then resyncs the controls
 * from the settings, unless a panel holds a change that has not been applied yet. Panel change
 * messages write the controls back to the global settings and host parameters and turn the faces,
 * while command messages apply the three text knobs. composeFrontPicture draws the backlit dial
 * frame into the chosen LR or MS picture whenever the mode or the backlight frame changes.
 */
#include "PluginEditor.h"

#include <shared/measurement/KnobScales.h>
#include <shared/display/MeterDisplay.h>
#include <shared/measurement/NumberText.h>

using tarn::truncToInt;
namespace display = tarn::display;

namespace
{
    using tarn::notifyHost;
    // Index 0 is read as the LR/MS parameter and index 1 as the Hold parameter throughout this
    // editor.
    float parameter (juce::AudioProcessor& p, int index)     { return tarn::parameterOf (p, index); }

    /** Hold mode shown by the meters: 0 Off, 1 Infinity, 2 On; this editor sums in single precision. */
    float holdModeOf (float holdParameter)      { return display::holdModeOf (holdParameter, display::HoldSum::single); }
}

//==============================================================================
TarnKestraAudioProcessorEditor::TarnKestraAudioProcessorEditor (TarnKestraAudioProcessor& p)
    : MeterEditor (p), processorRef (p)
{
    // Same size as both faces, which fill the editor.
    setSize (540, 167);
    ledLatchedL = ledLatchedR = false;

    // The editor, a ChangeListener, is handed to each face; only the front face is added with
    // true.
    backPanel = std::make_unique<BackPanel>();
    addFace (*backPanel, false, *this);

    frontPanel = std::make_unique<FrontPanel>();
    addFace (*frontPanel, true, *this);

    // Needles, holds, hold mode and lamp all start at zero until the first tick delivers values.
    frontPanel->meterL->setValues (0, 0, 0, 0);
    frontPanel->meterR->setValues (0, 0, 0, 0);

    // True makes every control take its value from the settings and parameters before the first
    // tick.
    refreshControls (true);
    frontPanel->repaint();
    // A 20 ms period gives about 50 ticks a second.
    startTimer (20);
}

TarnKestraAudioProcessorEditor::~TarnKestraAudioProcessorEditor()
{
    frontPanel.reset();
    backPanel.reset();
    stopTimer();
}

//==============================================================================
void TarnKestraAudioProcessorEditor::timerCallback()
{
    // Under the lock only what the tick takes from the processor: a click's restart of the holds,
    // the values, the shown needles and holds with their Infinity latches (which a host's Hold
    // change restarts under the same lock). Lamps, controls and drawing follow after the lock.
    auto& p = processorRef;
    // readTick gets both meters' hold-click flags, an empty callback, and a callback that restarts
    // the Infinity holds at the tick's block fraction f.
    const auto values = display::readTick (p, { &frontPanel->meterL->clickedHold, &frontPanel->meterR->clickedHold },
                                           [] {},
                                           [&p] (float f) { p.resetInfinityHold (f); });

    // When the tick yields no values, the meters keep what they last showed.
    if (values)
        updateMeters (*values);

    // While either panel has a change that changeListenerCallback has not yet applied, the
    // controls are left alone so the change is not overwritten; that callback clears both flags.
    refreshControls (! backPanel->uiChanged && ! frontPanel->uiChanged);
}

void TarnKestraAudioProcessorEditor::updateMeters (const tarn::VuSnapshot& values)
{
    auto& p = processorRef;
    auto& meterL = *frontPanel->meterL;
    auto& meterR = *frontPanel->meterR;
    // One hold mode, from host parameter 1, serves both meters.
    const float mode = holdModeOf (parameter (p, 1));

    double overCountL = values.left.overCount, overCountR = values.right.overCount;
    // Each lamp is worked out from that channel's over count against the over sample count, the
    // channel's latch flag, and whether the meter's lamp is currently off.
    float ledL = display::takeOverLamp (overCountL, values.overSamples, ledLatchedL, meterL.ledState == display::lamp::off);
    float ledR = display::takeOverLamp (overCountR, values.overSamples, ledLatchedR, meterR.ledState == display::lamp::off);

    // takeClick receives both meters' lamp-click flags; when it reports a click, both lamps are
    // passed through clickedLamp.
    if (display::takeClick ({ &meterL.clickedLed, &meterR.clickedLed }))
    {
        ledL = display::clickedLamp (ledL);
        ledR = display::clickedLamp (ledR);
    }

    meterL.setValues (values.left.needleShown, values.left.holdShown, mode, ledL);
    meterR.setValues (values.right.needleShown, values.right.holdShown, mode, ledR);
    // Only the areas that setValues marked as dirty are repainted.
    meterL.repaintDirtyArea();
    meterR.repaintDirtyArea();
}

//==============================================================================
int TarnKestraAudioProcessorEditor::backlightFrame() const
{
    // Maps the stored backlight setting to a frame index in the dial strip.
    return tarn::vu::backlightFrameFor (tarn::vu::globalSettings().backlitSetting);
}

void TarnKestraAudioProcessorEditor::refreshControls (bool update)
{
    if (! update)
        return;

    const auto& s = tarn::vu::globalSettings();
    auto& back = *backPanel;
    auto& front = *frontPanel;

    // Settings are scaled to knob positions: an overRefSetting of 0.5 sets 1.5, and an overSetting
    // of 0.5 sets 4.5.
    back.overRefKnob->setValue ((float) s.overRefSetting * 3.0f, juce::dontSendNotification);
    back.overCountKnob->setValue ((float) s.overSetting * 9.0f, juce::dontSendNotification);
    // The only setValue here that sends a notification, and it does so asynchronously.
    back.backlightKnob->setValue (backlightFrame(), juce::sendNotificationAsync);

    // Each text knob gets the given 20 or 24 and 0.25, its position (an integrationSetting of 0.5
    // times 20 gives 10), its text variable, the processor's current text and the area to repaint.
    display::refreshTextKnob (*back.integrationKnob, 20, 0.25, (float) s.integrationSetting * 20.0f, back.integrationText,
                              processorRef.getSettingText (tarn::vu::integrationIndex), back, BackPanel::integrationTextArea());
    display::refreshTextKnob (*back.referenceKnob, 24, 0.25, (float) s.referenceSetting * 24.0f, back.referenceText,
                              processorRef.getSettingText (tarn::vu::referenceIndex), back, BackPanel::referenceTextArea());
    display::refreshTextKnob (*back.holdTimeKnob, 20, 0.25, (float) s.holdSetting * 20.0f, back.holdTimeText,
                              processorRef.getSettingText (tarn::vu::holdIndex), back, BackPanel::holdTimeTextArea());

    back.vuTypeButton->setToggleState (tarn::VuMeasurement::isTypeB (s.typeSetting), juce::dontSendNotification);
    // Rounds midSetting times 2 to the nearest step: 0.5 gives truncToInt (1.5) = 1, and 0.8 gives
    // truncToInt (2.1) = 2.
    back.midAttenSwitch->setValue (truncToInt (s.midSetting * 2.0f + 0.5f), juce::dontSendNotification);
    front.holdSwitch->setValue (holdModeOf (parameter (processorRef, 1)), juce::dontSendNotification);

    const bool ms = display::showsMidSide (parameter (processorRef, 0));
    const int frame = backlightFrame();

    // Recomposing costs two dial draws, so it only happens when the LR/MS state or the backlight
    // frame has changed.
    if (front.lrmsButton->getToggleState() == ms && front.backlightIndex == frame)
        return;

    front.backlightIndex = frame;
    front.lrmsButton->setToggleState (ms, juce::dontSendNotification);
    composeFrontPicture();
}

void TarnKestraAudioProcessorEditor::composeFrontPicture()
{
    auto& front = *frontPanel;
    front.background = front.lrmsButton->getToggleState() ? front.msBackground : front.lrBackground;

    // Drawn into the shared LR or MS picture itself; every dial frame is opaque.
    tarn::vu::drawDialFrame (front.background, front.dialStrip, front.backlightIndex, { 12, 16 });
    // The offsets equal the meters' top-left corners set in FrontPanel, so each dial frame lands
    // under its own needle.
    tarn::vu::drawDialFrame (front.background, front.dialStrip, front.backlightIndex, { 277, 16 });

    front.repaint();
}

//==============================================================================
void TarnKestraAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& front = *frontPanel;
    auto& back = *backPanel;
    auto& s = tarn::vu::globalSettings();

    // While a flip is requested, the controls are not applied and only the face turn below runs.
    if (! front.flipRequest && ! back.flipRequest)
    {
        // Knob position times 0.25 is stored, so position 2 stores 0.5.
        processorRef.setGlobalSetting (tarn::vu::backlitIndex, (float) (back.backlightKnob->getValue() * 0.25));
        processorRef.setGlobalSetting (tarn::vu::overRefIndex, tarn::knobScale::overReference (back.overRefKnob->getValue()));
        processorRef.setGlobalSetting (tarn::vu::overIndex, tarn::knobScale::overCount (back.overCountKnob->getValue()));
        // The stored type changes only when the button shows the other one.
        if (back.vuTypeButton->getToggleState() != tarn::VuMeasurement::isTypeB (s.typeSetting))
            s.typeSetting = back.vuTypeButton->getToggleState() ? 1.0f : 0.0f;
        // Hold switch positions 0, 1 and 2 reach the host as 0, 0.5 and 1.
        notifyHost (processorRef, 1, (float) (front.holdSwitch->getValue() * 0.5));
        // Positions 0 to 2 are stored as 0, 0.5 and 1, which the rounding in refreshControls maps
        // back to the same position (0.5 gives 1).
        processorRef.setGlobalSetting (tarn::vu::midIndex, (float) (back.midAttenSwitch->getValue() * 0.5));
        notifyHost (processorRef, 0, front.lrmsButton->getToggleState() ? 1.0f : 0.0f);

        // The texts are read again after the settings change, so the back face shows the
        // processor's wording for the new values.
        back.referenceText = processorRef.getSettingText (tarn::vu::referenceIndex);
        back.integrationText = processorRef.getSettingText (tarn::vu::integrationIndex);
        back.holdTimeText = processorRef.getSettingText (tarn::vu::holdIndex);
        back.repaint();

        front.backlightIndex = backlightFrame();
        composeFrontPicture();
    }

    // The callback passed to turnRequestedFace saves the global settings.
    display::turnRequestedFace (*this, front, back, [] { tarn::vu::saveGlobalSettings(); });

    // Clearing both flags lets the next timer tick refresh the controls again.
    back.uiChanged = false;
    front.uiChanged = false;
}

void TarnKestraAudioProcessorEditor::handleCommandMessage (int commandId)
{
    auto& back = *backPanel;

    // Command ids are the setting indices of the three text knobs; each knob position goes through
    // its knobScale mapping before it is stored, and any other id is ignored.
    switch (commandId)
    {
        case tarn::vu::integrationIndex:
            processorRef.setGlobalSetting (commandId, tarn::knobScale::time (back.integrationKnob->getValue()));
            break;

        case tarn::vu::referenceIndex:
            processorRef.setGlobalSetting (commandId, tarn::knobScale::reference (back.referenceKnob->getValue()));
            break;

        case tarn::vu::holdIndex:
            processorRef.setGlobalSetting (commandId, tarn::knobScale::time (back.holdTimeKnob->getValue()));
            break;

        default:
            break;
    }
}
