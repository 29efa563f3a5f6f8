#include "PluginEditor.h"

#include <shared/MeterDisplay.h>

using namespace tarn;

//==============================================================================
TarnOrvelMAudioProcessorEditor::TarnOrvelMAudioProcessorEditor (TarnOrvelMAudioProcessor& p)
    : MeterEditor (p), processorRef (p)
{
    setSize (274, 167);

    backPanel = std::make_unique<BackPanel>();
    addFace (*backPanel, false, *this);

    frontPanel = std::make_unique<FrontPanel>();
    addFace (*frontPanel, true, *this);

    ledLatchedL = false;

    // Opening an editor reads the stereo PPM's settings; the first editor of the process polls.
    ppm_mono::loadGlobalSettings();
    settingsPoll.claimIfFree();

    refreshControls (true);
    frontPanel->sendChangeMessage();     // applies the hold switch once: the host hears the Hold value
    startTimer (30);
}

TarnOrvelMAudioProcessorEditor::~TarnOrvelMAudioProcessorEditor()
{
    stopTimer();
    backPanel.reset();
    frontPanel.reset();
}

//==============================================================================
void TarnOrvelMAudioProcessorEditor::timerCallback()
{
    {
        const juce::ScopedTryLock sl (processorRef.getCallbackLock());

        if (sl.isLocked())
            updateMeter();

        refreshControls (! frontPanel->uiChanged);
    }

    // The periodic read, outside the lock: the audio thread never waits for the store.
    if (settingsPoll.tick())
        ppm_mono::loadGlobalSettings();
}

void TarnOrvelMAudioProcessorEditor::updateMeter()
{
    auto& p = processorRef;
    auto& meter = *frontPanel->meter;

    p.applyPendingHoldRestart();
    const float f = display::blockFractionNow (p.blockTime, p.blockSeconds);

    // A click on the meter starts the hold again from the needle, in every hold mode.
    if (display::takeClick ({ &meter.clickedHold }))
    {
        p.restartHold();
        display::glideFromRestart (p.holdLPrev, p.holdL);
    }

    p.needleLShown = display::shownValueMixed (p.needleLPrev, p.needleL, f);
    p.holdLShown = display::shownValueMixed (p.holdLPrev, p.holdL, f);

    const float mode = p.holdMode;

    if (mode == 1.0f)
        display::latchInfinityHold (p.holdLShown, p.latchL);

    float lamp = display::takeOverLamp (p.overCountL, ppm_mono::globalSettings().overSamples, ledLatchedL,
                                        meter.ledState == -1);

    if (display::takeClick ({ &meter.clickedLed }))
        lamp = display::clickedLamp (lamp);

    meter.showHold = mode != 0.0f;
    meter.setValues (p.needleLShown, lamp, p.holdLShown);
    meter.repaintDirtyArea();
}

void TarnOrvelMAudioProcessorEditor::refreshControls (bool update)
{
    if (! update)
        return;

    const float mode = display::holdModeOf (parameterOf (processorRef, 0), display::HoldSum::doublePrecision);
    frontPanel->holdSwitch->setValue (mode, juce::dontSendNotification);
}

//==============================================================================
void TarnOrvelMAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& front = *frontPanel;
    auto& back = *backPanel;

    if (! front.flipRequest && ! back.flipRequest)
        notifyHost (processorRef, 0, (float) (front.holdSwitch->getValue() * 0.5));

    display::turnRequestedFace (*this, front, back, [] { ppm_mono::loadGlobalSettings(); });

    front.uiChanged = false;
}
