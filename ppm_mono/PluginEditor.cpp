#include "PluginEditor.h"

#include <shared/display/MeterDisplay.h>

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
    // Under the lock only what the tick takes from the processor: a Hold change that found the lock
    // taken restarts the hold first; a click on the meter starts the hold again from the needle, in
    // every hold mode; then the values, the shown needle and hold with its Infinity latch. The
    // lamp, the switch and drawing follow after the lock is left.
    auto& p = processorRef;
    const auto values = display::readTick (p, { &frontPanel->meter->clickedHold },
                                           [&p] { p.applyPendingHoldRestart(); },
                                           [&p] (float) { p.restartHoldFromClick(); });

    if (values)
        updateMeter (*values);

    refreshControls (! frontPanel->uiChanged);

    // The periodic read, outside the lock: the audio thread never waits for the store.
    if (settingsPoll.tick())
        ppm_mono::loadGlobalSettings();
}

void TarnOrvelMAudioProcessorEditor::updateMeter (const PpmSnapshot& values)
{
    auto& meter = *frontPanel->meter;
    const float mode = values.holdMode;

    double overCount = values.left.overCount;
    float lamp = display::takeOverLamp (overCount, values.overSamples, ledLatchedL, meter.ledState == -1);

    if (display::takeClick ({ &meter.clickedLed }))
        lamp = display::clickedLamp (lamp);

    meter.showHold = mode != 0.0f;
    meter.setValues (values.left.needleShown, lamp, values.left.holdShown);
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
