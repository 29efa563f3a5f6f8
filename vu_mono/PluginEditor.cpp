#include "PluginEditor.h"

#include <shared/MeterDisplay.h>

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
    bool readSettings = false;

    {
        const juce::ScopedTryLock sl (processorRef.getCallbackLock());

        if (sl.isLocked())
            updateMeter();

        refreshControls (! frontPanel->uiChanged);
        readSettings = settingsPoll.tick();
    }

    // The periodic store read comes after the lock is left: the audio thread never waits for a
    // file read.
    if (readSettings)
        processorRef.loadGlobalSettings();
}

void TarnKestraMAudioProcessorEditor::updateMeter()
{
    auto& p = processorRef;
    auto& meter = *frontPanel->meter;

    const float f = display::blockFractionNow (p.blockTime, p.blockSeconds);

    if (display::takeClick ({ &meter.clickedHold }))
        p.resetInfinityHold (f);

    p.needleLShown = display::shownValueSingle (p.needleLPrev, p.needleL, f);
    p.holdLShown = display::shownValueSingle (p.holdLPrev, p.holdL, f);

    if (p.holdMode == 1.0f)
        display::latchInfinityHold (p.holdLShown, p.latchL);

    const float holdParameter = parameterOf (p, 0);
    const double overSamples = tarn::vu_mono::globalSettings().overSamples;
    float led = display::takeOverLamp (p.overCountL, overSamples, ledLatchedL, meter.ledState == display::lamp::off);

    if (display::takeClick ({ &meter.clickedLed }))
        led = display::clickedLamp (led);

    meter.setValues (p.needleLShown, p.holdLShown, holdParameter, led);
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
