#include "PluginEditor.h"

#include <shared/MeterDisplay.h>
#include <shared/NumberText.h>

using tarn::truncToInt;
namespace display = tarn::display;
namespace ppm = tarn::ppm;

namespace
{
    enum ParameterIndex { holdParameter = 0, lrmsParameter = 1 };

    // The knobs' single-precision scale factors, widened.
    constexpr double overRefScale    = (double) 0.333f;
    constexpr double overCountScale  = (double) 0.111f;
    constexpr double timeScale       = (double) 0.05f;
    constexpr double referenceScale  = (double) 0.041666f;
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

    refreshControls (true);

    // Applies every control once, shortly after opening: the host hears both parameters again.
    frontPanel->sendChangeMessage();
    startTimer (30);
}

TarnOrvelAudioProcessorEditor::~TarnOrvelAudioProcessorEditor()
{
    stopTimer();
    backPanel.reset();
    frontPanel.reset();
}

//==============================================================================
void TarnOrvelAudioProcessorEditor::timerCallback()
{
    tarn::retryPendingSettingsSave();   // a save that found the store locked, outside the callback lock

    const juce::ScopedTryLock sl (processorRef.getCallbackLock());

    if (sl.isLocked())
    {
        // A Hold change that found the lock taken restarts the holds here, before they are shown.
        processorRef.applyPendingHoldRestart();
        updateMeters();
    }

    refreshControls (! backPanel->uiChanged && ! frontPanel->uiChanged);
}

void TarnOrvelAudioProcessorEditor::updateMeters()
{
    auto& p = processorRef;
    auto& meterL = *frontPanel->meterL;
    auto& meterR = *frontPanel->meterR;

    const float f = display::blockFractionNow (p.blockTime, p.blockSeconds);

    // A click on either meter restarts both holds from the needles, in every hold mode.
    if (display::takeClick ({ &meterL.clickedHold, &meterR.clickedHold }))
    {
        p.restartHolds();
        display::glideFromRestart (p.holdLPrev, p.holdL);
        display::glideFromRestart (p.holdRPrev, p.holdR);
    }

    const float mode = p.holdMode;

    p.needleLShown = display::shownValueMixed (p.needleLPrev, p.needleL, f);
    p.needleRShown = display::shownValueMixed (p.needleRPrev, p.needleR, f);

    p.holdLShown = display::shownValueMixed (p.holdLPrev, p.holdL, f);
    if (mode == 1.0f)
        display::latchInfinityHold (p.holdLShown, p.latchL);

    p.holdRShown = display::shownValueMixed (p.holdRPrev, p.holdR, f);
    if (mode == 1.0f)
        display::latchInfinityHold (p.holdRShown, p.latchR);

    const double overSamples = ppm::globalSettings().overSamples;
    float lampL = display::takeOverLamp (p.overCountL, overSamples, ledLatchedL, meterL.ledState == -1);
    float lampR = display::takeOverLamp (p.overCountR, overSamples, ledLatchedR, meterR.ledState == -1);

    if (display::takeClick ({ &meterL.clickedLed, &meterR.clickedLed }))
    {
        lampL = display::clickedLamp (lampL);
        lampR = display::clickedLamp (lampR);
    }

    meterL.showHold = meterR.showHold = (mode != 0.0f);
    meterL.setValues (p.needleLShown, lampL, p.holdLShown);
    meterR.setValues (p.needleRShown, lampR, p.holdRShown);
    meterR.repaintDirtyArea();
    meterL.repaintDirtyArea();
}

//==============================================================================
void TarnOrvelAudioProcessorEditor::refreshControls (bool update)
{
    if (! update)
        return;

    const auto& s = ppm::globalSettings();
    auto& back = *backPanel;
    auto& front = *frontPanel;

    back.overRefKnob->setValue (s.overRefSetting * 3.0f, juce::dontSendNotification);
    back.overCountKnob->setValue (s.overSetting * 9.0f, juce::dontSendNotification);
    back.midAttenSwitch->setValue (truncToInt ((float) s.midSetting * 2.0f + 0.5f), juce::dontSendNotification);

    display::refreshTextKnob (*back.referenceKnob, 24, BackPanel::referenceFineStep, (float) s.referenceSetting * 24.0f,
                              back.referenceText, processorRef.getSettingText (ppm::referenceIndex), back, BackPanel::referenceTextArea());
    display::refreshTextKnob (*back.integrationKnob, 20, 0.25, (float) s.integrationSetting * 20.0f,
                              back.integrationText, processorRef.getSettingText (ppm::integrationIndex), back, BackPanel::integrationTextArea());
    display::refreshTextKnob (*back.holdTimeKnob, 20, 0.25, (float) s.holdSetting * 20.0f,
                              back.holdTimeText, processorRef.getSettingText (ppm::holdIndex), back, BackPanel::holdTimeTextArea());
    display::refreshTextKnob (*back.returnKnob, 20, 0.25, (float) s.returnSetting * 20.0f,
                              back.returnText, processorRef.getSettingText (ppm::returnIndex), back, BackPanel::returnTextArea());

    // The switch snaps 2 x Hold to its nearest position, in double.
    front.holdSwitch->setValue (tarn::parameterOf (processorRef, holdParameter) * 2.0, juce::dontSendNotification);

    const bool ms = truncToInt (tarn::parameterOf (processorRef, lrmsParameter) + 0.5f) != 0;

    if (ms != front.lrmsButton->getToggleState())
    {
        front.lrmsButton->setToggleState (ms, juce::dontSendNotification);
        showLrmsPicture();
    }
}

void TarnOrvelAudioProcessorEditor::showLrmsPicture()
{
    auto& front = *frontPanel;
    front.background = front.lrmsButton->getToggleState() ? front.msBackground : front.lrBackground;
    front.repaint();
}

//==============================================================================
void TarnOrvelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& front = *frontPanel;
    auto& back = *backPanel;

    if (! front.flipRequest && ! back.flipRequest)
    {
        ppm::setGlobalSetting (ppm::overRefIndex, (float) (back.overRefKnob->getValue() * overRefScale));
        ppm::setGlobalSetting (ppm::overIndex, (float) (back.overCountKnob->getValue() * overCountScale));
        tarn::notifyHost (processorRef, holdParameter, (float) (front.holdSwitch->getValue() * 0.5));
        ppm::setGlobalSetting (ppm::midIndex, (float) (back.midAttenSwitch->getValue() * 0.5));
        tarn::notifyHost (processorRef, lrmsParameter, front.lrmsButton->getToggleState() ? 1.0f : 0.0f);
        showLrmsPicture();

        back.referenceText = processorRef.getSettingText (ppm::referenceIndex);
        back.integrationText = processorRef.getSettingText (ppm::integrationIndex);
        back.holdTimeText = processorRef.getSettingText (ppm::holdIndex);
        back.returnText = processorRef.getSettingText (ppm::returnIndex);
        back.repaint();
    }

    display::turnRequestedFace (*this, front, back, [] { ppm::saveGlobalSettings(); });

    back.uiChanged = false;
    front.uiChanged = false;
}

void TarnOrvelAudioProcessorEditor::handleCommandMessage (int commandId)
{
    auto& back = *backPanel;

    switch (commandId)
    {
        case ppm::referenceIndex:
            ppm::setGlobalSetting (commandId, (float) (back.referenceKnob->getValue() * referenceScale));
            break;

        case ppm::integrationIndex:
            ppm::setGlobalSetting (commandId, (float) (back.integrationKnob->getValue() * timeScale));
            break;

        case ppm::holdIndex:
            ppm::setGlobalSetting (commandId, (float) (back.holdTimeKnob->getValue() * timeScale));
            break;

        case ppm::returnIndex:
            ppm::setGlobalSetting (commandId, (float) (back.returnKnob->getValue() * timeScale));
            break;

        default:
            break;
    }

    back.repaint();
}
