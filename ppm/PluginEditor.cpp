/*
 * Connects the stereo PPM's two faces to the processor and to the process-wide settings. A 30 ms
 * timer reads a snapshot through display::readTick and drives both meters from it. Unless a panel
 * has an unapplied change, each tick also sets every control from the settings and parameters.
 * Change messages from the panels push all controls back out: the plain settings, the two host
 * parameters and the LR/MS picture. Command messages from the back face apply one text-shown knob
 * each.
 */
#include "PluginEditor.h"

#include <shared/measurement/KnobScales.h>
#include <shared/display/MeterDisplay.h>
#include <shared/measurement/NumberText.h>

using tarn::truncToInt;
namespace display = tarn::display;
namespace ppm = tarn::ppm;

namespace
{
    // Host parameter numbers as the processor's getParameter and setParameter take them.
    enum ParameterIndex { holdParameter = 0, lrmsParameter = 1 };
}

//==============================================================================
TarnOrvelAudioProcessorEditor::TarnOrvelAudioProcessorEditor (TarnOrvelAudioProcessor& p)
    : MeterEditor (p), processorRef (p)
{
    setSize (540, 167);

    backPanel = std::make_unique<BackPanel>();
    addFace (*backPanel, false, *this);

    frontPanel = std::make_unique<FrontPanel>();
    addFace (*frontPanel, true, *this);

    ledLatchedR = ledLatchedL = false;

    // The controls are refreshed before the first change message is sent, so that message applies
    // the values just read.
    refreshControls (true);

    // Applies every control once, shortly after opening: the host hears both parameters again.
    frontPanel->sendChangeMessage();
    startTimer (30);
}

TarnOrvelAudioProcessorEditor::~TarnOrvelAudioProcessorEditor()
{
    // The timer stops before the panels are freed, so no tick can reach a deleted panel.
    stopTimer();
    backPanel.reset();
    frontPanel.reset();
}

//==============================================================================
void TarnOrvelAudioProcessorEditor::timerCallback()
{
    // Under the lock only what the tick takes from the processor: a Hold change that found the lock
    // taken restarts the holds first; a click on either meter restarts both holds from the needles,
    // in every hold mode; then the values, the shown needles and holds with their Infinity latches.
    // Lamps, controls and drawing follow after the lock is left.
    auto& p = processorRef;
    const auto values = display::readTick (p, { &frontPanel->meterL->clickedHold, &frontPanel->meterR->clickedHold },
                                           [&p] { p.applyPendingHoldRestart(); },
                                           [&p] (float) { p.restartHoldsFromClick(); });

    if (values)
        updateMeters (*values);

    // While either panel reports a change not yet applied, the controls are left alone, so a tick
    // never overwrites a control the user has just moved before its change message arrives.
    refreshControls (! backPanel->uiChanged && ! frontPanel->uiChanged);
}

void TarnOrvelAudioProcessorEditor::updateMeters (const tarn::PpmSnapshot& values)
{
    auto& meterL = *frontPanel->meterL;
    auto& meterR = *frontPanel->meterR;
    const float mode = values.holdMode;

    double overCountL = values.left.overCount, overCountR = values.right.overCount;
    // Each lamp's latch lives in this editor (ledLatchedL/R), so it lasts across ticks; a meter
    // ledState of -1 is passed in as a separate condition.
    float lampL = display::takeOverLamp (overCountL, values.overSamples, ledLatchedL, meterL.ledState == -1);
    float lampR = display::takeOverLamp (overCountR, values.overSamples, ledLatchedR, meterR.ledState == -1);

    // One click on either meter's lamp changes both lamps, so the two lamps stay together.
    if (display::takeClick ({ &meterL.clickedLed, &meterR.clickedLed }))
    {
        lampL = display::clickedLamp (lampL);
        lampR = display::clickedLamp (lampR);
    }

    // Hold needles are drawn in every hold mode except 0.
    meterL.showHold = meterR.showHold = (mode != 0.0f);
    meterL.setValues (values.left.needleShown, lampL, values.left.holdShown);
    meterR.setValues (values.right.needleShown, lampR, values.right.holdShown);
    meterR.repaintDirtyArea();
    meterL.repaintDirtyArea();
}

//==============================================================================
void TarnOrvelAudioProcessorEditor::refreshControls (bool update)
{
    // Timer ticks pass false while a panel has an unapplied change, and then nothing is touched.
    if (! update)
        return;

    const auto& s = ppm::globalSettings();
    auto& back = *backPanel;
    auto& front = *frontPanel;

    // Raw settings are scaled to knob positions: an overRefSetting of 0.5 puts its knob at 1.5,
    // and an overSetting of 1/3 puts its knob at 3.
    back.overRefKnob->setValue (s.overRefSetting * 3.0f, juce::dontSendNotification);
    back.overCountKnob->setValue (s.overSetting * 9.0f, juce::dontSendNotification);
    // The switch steps come from rounding: a raw 0.5 gives trunc(1.0 + 0.5) = 1.
    // changeListenerCallback halves the position back, so step 1 gives 0.5 again.
    back.midAttenSwitch->setValue (truncToInt ((float) s.midSetting * 2.0f + 0.5f), juce::dontSendNotification);

    // Each text knob gets its raw value times its step count (24 for reference, 20 for the three
    // times), together with the processor's current text for that setting.
    display::refreshTextKnob (*back.referenceKnob, 24, BackPanel::referenceFineStep, (float) s.referenceSetting * 24.0f,
                              back.referenceText, processorRef.getSettingText (ppm::referenceIndex), back, BackPanel::referenceTextArea());
    display::refreshTextKnob (*back.integrationKnob, 20, 0.25, (float) s.integrationSetting * 20.0f,
                              back.integrationText, processorRef.getSettingText (ppm::integrationIndex), back, BackPanel::integrationTextArea());
    display::refreshTextKnob (*back.holdTimeKnob, 20, 0.25, (float) s.holdSetting * 20.0f,
                              back.holdTimeText, processorRef.getSettingText (ppm::holdIndex), back, BackPanel::holdTimeTextArea());
    display::refreshTextKnob (*back.returnKnob, 20, 0.25, (float) s.returnSetting * 20.0f,
                              back.returnText, processorRef.getSettingText (ppm::returnIndex), back, BackPanel::returnTextArea());

    // The switch shows the hold mode the meter runs in (any value a host sets gives a position).
    front.holdSwitch->setValue (display::holdModeOf (tarn::parameterOf (processorRef, holdParameter), display::HoldSum::doublePrecision),
                                juce::dontSendNotification);

    const bool ms = display::showsMidSide (tarn::parameterOf (processorRef, lrmsParameter));

    // The button and the picture change only when the parameter's side differs from the button, so
    // repeated ticks cause no repaint.
    if (ms != front.lrmsButton->getToggleState())
    {
        front.lrmsButton->setToggleState (ms, juce::dontSendNotification);
        showLrmsPicture();
    }
}

void TarnOrvelAudioProcessorEditor::showLrmsPicture()
{
    auto& front = *frontPanel;
    // The picture follows the button's state, not the parameter, so this must run after the toggle
    // state is set.
    front.background = front.lrmsButton->getToggleState() ? front.msBackground : front.lrBackground;
    front.repaint();
}

//==============================================================================
void TarnOrvelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& front = *frontPanel;
    auto& back = *backPanel;

    // A change message that carries a turn request skips applying the controls; only the turn is
    // handled.
    if (! front.flipRequest && ! back.flipRequest)
    {
        ppm::setGlobalSetting (ppm::overRefIndex, tarn::knobScale::overReference (back.overRefKnob->getValue()));
        ppm::setGlobalSetting (ppm::overIndex, tarn::knobScale::overCount (back.overCountKnob->getValue()));
        // The hold switch position is halved into the parameter, so position 2 sends 1.0.
        tarn::notifyHost (processorRef, holdParameter, (float) (front.holdSwitch->getValue() * 0.5));
        ppm::setGlobalSetting (ppm::midIndex, (float) (back.midAttenSwitch->getValue() * 0.5));
        tarn::notifyHost (processorRef, lrmsParameter, front.lrmsButton->getToggleState() ? 1.0f : 0.0f);
        showLrmsPicture();

        // The texts are read again after the settings above were applied, so they show the new
        // values.
        back.referenceText = processorRef.getSettingText (ppm::referenceIndex);
        back.integrationText = processorRef.getSettingText (ppm::integrationIndex);
        back.holdTimeText = processorRef.getSettingText (ppm::holdIndex);
        back.returnText = processorRef.getSettingText (ppm::returnIndex);
        back.repaint();
    }

    // The save of the global settings is handed to turnRequestedFace as a callback rather than run
    // here.
    display::turnRequestedFace (*this, front, back, [] { ppm::saveGlobalSettings(); });

    // Both flags are cleared after every change message, which lets the next timer tick refresh
    // the controls again.
    back.uiChanged = false;
    front.uiChanged = false;
}

void TarnOrvelAudioProcessorEditor::handleCommandMessage (int commandId)
{
    auto& back = *backPanel;

    // The command id is the setting number itself, so each case passes it straight to
    // setGlobalSetting; other ids change nothing.
    switch (commandId)
    {
        case ppm::referenceIndex:
            ppm::setGlobalSetting (commandId, tarn::knobScale::reference (back.referenceKnob->getValue()));
            break;

        case ppm::integrationIndex:
            // Integration, hold and return share one time law for knob positions.
            ppm::setGlobalSetting (commandId, tarn::knobScale::time (back.integrationKnob->getValue()));
            break;

        case ppm::holdIndex:
            ppm::setGlobalSetting (commandId, tarn::knobScale::time (back.holdTimeKnob->getValue()));
            break;

        case ppm::returnIndex:
            ppm::setGlobalSetting (commandId, tarn::knobScale::time (back.returnKnob->getValue()));
            break;

        default:
            break;
    }

    // The back face repaints for every command id, including unknown ones.
    back.repaint();
}
