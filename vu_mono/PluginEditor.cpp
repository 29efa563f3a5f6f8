#include "PluginEditor.h"

#include <shared/display/MeterDisplay.h>

namespace display = tarn::display;
using tarn::notifyHost;
using tarn::parameterOf;

//==============================================================================
TarnKestraMAudioProcessorEditor::TarnKestraMAudioProcessorEditor (TarnKestraMAudioProcessor& p)
    : MeterEditor (p), processorRef (p)
{
    setSize (274, 167);
    ledLatchedL = false;

    backPanel = std::make_unique<BackPanel>();
    addFace (*backPanel, false, *this);

    frontPanel = std::make_unique<FrontPanel>();
    addFace (*frontPanel, true, *this);

    frontPanel->meter->setValues (0, 0, 0, 0);

    // Opening an editor brings the settings up to what the store holds now.
    processorRef.loadGlobalSettings();
    settingsPoll.claimIfFree();

    refreshControls (true);

    // Applies the hold switch once (the host hears the Hold value as the switch snaps it) and
    // draws the dial backlight.
    frontPanel->sendChangeMessage();
    frontPanel->repaint();
    startTimer (20);
}

TarnKestraMAudioProcessorEditor::~TarnKestraMAudioProcessorEditor()
{
    frontPanel.reset();
    backPanel.reset();
    stopTimer();
}

//==============================================================================
void TarnKestraMAudioProcessorEditor::timerCallback()
{
    // Under the lock only what the tick takes from the processor: a retune of the needle's filter,
    // a click's restart of the hold, the values, the shown needle and hold with its Infinity latch.
    // The lamp, the switch and drawing follow after the lock is left.
    auto& p = processorRef;
    const auto values = display::readTick (p, { &frontPanel->meter->clickedHold },
                                           [&p] { p.applyPendingRetune(); },
                                           [&p] (float f) { p.resetInfinityHold (f); });

    if (values)
        updateMeter (*values);

    refreshControls (! frontPanel->uiChanged);

    // The periodic store read, also outside the lock: the audio thread never waits for a file read.
    if (settingsPoll.tick())
        p.loadGlobalSettings();
}

void TarnKestraMAudioProcessorEditor::updateMeter (const tarn::VuSnapshot& values)
{
    auto& p = processorRef;
    auto& meter = *frontPanel->meter;
    const float holdParameter = parameterOf (p, 0);
    double overCount = values.left.overCount;
    float led = display::takeOverLamp (overCount, values.overSamples, ledLatchedL, meter.ledState == display::lamp::off);

    if (display::takeClick ({ &meter.clickedLed }))
        led = display::clickedLamp (led);

    meter.setValues (values.left.needleShown, values.left.holdShown, holdParameter, led);
    meter.repaintDirtyArea();
}

//==============================================================================
int TarnKestraMAudioProcessorEditor::backlightFrame() const
{
    return tarn::vu::backlightFrameFor (tarn::vu_mono::globalSettings().backlitSetting);
}

void TarnKestraMAudioProcessorEditor::refreshControls (bool update)
{
    if (! update)
        return;

    auto& front = *frontPanel;
    const float mode = display::holdModeOf (parameterOf (processorRef, 0), display::HoldSum::doublePrecision);
    front.holdSwitch->setValue (mode, juce::dontSendNotification);

    const int frame = backlightFrame();

    if (front.backlightIndex != frame)
    {
        front.backlightIndex = frame;
        composeDial();
    }
}

void TarnKestraMAudioProcessorEditor::composeDial()
{
    auto& front = *frontPanel;

    // Drawn into the front picture itself; every dial frame is opaque.
    tarn::vu::drawDialFrame (front.background, front.dialStrip, front.backlightIndex, FrontPanel::dialPosition());
    front.repaint();
}

//==============================================================================
void TarnKestraMAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& front = *frontPanel;
    auto& back = *backPanel;

    if (! front.flipRequest && ! back.flipRequest)
    {
        notifyHost (processorRef, 0, (float) (front.holdSwitch->getValue() * 0.5));
        front.backlightIndex = backlightFrame();
        composeDial();
    }

    // Leaving the back face brings the settings up to what the store holds now.
    display::turnRequestedFace (*this, front, back, [this] { processorRef.loadGlobalSettings(); });

    front.uiChanged = false;
}
