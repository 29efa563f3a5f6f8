#include "PluginEditor.h"

#include <shared/NumberText.h>

using tarn::truncToInt;

namespace
{
    // The editor's parameter calls are the framework's legacy ones.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    float parameter (juce::AudioProcessor& p, int index)                 { return p.getParameter (index); }
    void notifyHost (juce::AudioProcessor& p, int index, float value)    { p.setParameterNotifyingHost (index, value); }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // The knobs' single-precision scale factors, widened.
    constexpr double overRefScale    = (double) 0.333f;
    constexpr double overCountScale  = (double) 0.111f;
    constexpr double timeScale       = (double) 0.05f;
    constexpr double referenceScale  = (double) 0.041666f;

    /** Hold mode shown by the meters: 0 Off, 1 Infinity, 2 On. */
    float holdModeOf (float holdParameter)      { return (float) truncToInt (holdParameter * 2.0f + 0.5f); }
}

//==============================================================================
TarnKestraAudioProcessorEditor::TarnKestraAudioProcessorEditor (TarnKestraAudioProcessor& p)
    : MeterEditor (p), processorRef (p)
{
    setSize (540, 167);
    ledLatchedL = ledLatchedR = false;

    backPanel = std::make_unique<BackPanel>();
    addAndMakeVisible (backPanel.get());
    backPanel->setOpaque (true);
    backPanel->setTopLeftPosition (0, 0);
    backPanel->setVisible (false);
    backPanel->addChangeListener (this);

    frontPanel = std::make_unique<FrontPanel>();
    addAndMakeVisible (frontPanel.get());
    frontPanel->setOpaque (true);
    frontPanel->setTopLeftPosition (0, 0);
    frontPanel->addChangeListener (this);

    frontPanel->meterL->setValues (0, 0, 0, 0);
    frontPanel->meterR->setValues (0, 0, 0, 0);

    refreshControls (true);
    frontPanel->repaint();
    startTimer (20);
}

TarnKestraAudioProcessorEditor::~TarnKestraAudioProcessorEditor()
{
    frontPanel.reset();
    backPanel.reset();
    stopTimer();
}

//==============================================================================
float TarnKestraAudioProcessorEditor::blockFraction (double t, double blockTime, double blockSeconds) noexcept
{
    if (! (blockSeconds > 0.0))
        return 0.0f;

    const double b = (t - blockTime) / blockSeconds;
    return b < 0.0 ? 0.0f : (float) b;
}

void TarnKestraAudioProcessorEditor::timerCallback()
{
    {
        const juce::ScopedTryLock sl (processorRef.getCallbackLock());

        if (sl.isLocked())
            updateMeters();

        refreshControls (! backPanel->uiChanged && ! frontPanel->uiChanged);
    }
}

void TarnKestraAudioProcessorEditor::updateMeters()
{
    auto& p = processorRef;
    auto& meterL = *frontPanel->meterL;
    auto& meterR = *frontPanel->meterR;

    const float f = blockFraction (juce::Time::getMillisecondCounter() * 0.001, p.blockTime, p.blockSeconds);

    if (meterL.clickedHold || meterR.clickedHold)
    {
        meterL.clickedHold = meterR.clickedHold = false;
        p.resetInfinityHold (f);
    }

    p.needleLShown = TarnKestraAudioProcessor::shownValue (p.needleLPrev, p.needleL, f);
    p.needleRShown = TarnKestraAudioProcessor::shownValue (p.needleRPrev, p.needleR, f);
    p.holdLShown = TarnKestraAudioProcessor::shownValue (p.holdLPrev, p.holdL, f);

    if (p.holdMode == 1.0f)
    {
        if ((double) p.holdLShown > p.latchL)
            p.latchL = (double) p.holdLShown;
        else
            p.holdLShown = (float) p.latchL;
    }

    p.holdRShown = p.showHoldRight (f);
    const float mode = holdModeOf (parameter (p, 1));

    const double overSamples = tarn::vu::globalSettings().overSamples;

    auto ledFor = [overSamples] (double& overCount, bool& latched, const COldVuMeter2& meter)
    {
        if (overCount >= overSamples)
        {
            overCount = 0;
            latched = true;
            return 1.0f;
        }

        if (meter.ledState == -1.0f)
            latched = false;

        return latched ? 0.0f : -1.0f;
    };

    float ledL = ledFor (p.overCountL, ledLatchedL, meterL);
    float ledR = ledFor (p.overCountR, ledLatchedR, meterR);

    if (meterL.clickedLed || meterR.clickedLed)
    {
        meterL.clickedLed = meterR.clickedLed = false;
        if (ledL == 0.0f) ledL = -1.0f;
        if (ledR == 0.0f) ledR = -1.0f;
    }

    meterL.setValues (p.needleLShown, p.holdLShown, mode, ledL);
    meterR.setValues (p.needleRShown, p.holdRShown, mode, ledR);
    meterL.repaintDirtyArea();
    meterR.repaintDirtyArea();
}

//==============================================================================
int TarnKestraAudioProcessorEditor::backlightFrame() const
{
    return truncToInt ((double) (float) tarn::vu::globalSettings().backlitSetting * 4.0 + 0.5);
}

void TarnKestraAudioProcessorEditor::refreshControls (bool update)
{
    if (! update)
        return;

    const auto& s = tarn::vu::globalSettings();
    auto& back = *backPanel;
    auto& front = *frontPanel;

    back.overRefKnob->setValue ((float) s.overRefSetting * 3.0f, juce::dontSendNotification);
    back.overCountKnob->setValue ((float) s.overSetting * 9.0f, juce::dontSendNotification);
    back.backlightKnob->setValue (backlightFrame(), juce::sendNotificationAsync);

    struct TextKnob { juce::Slider& knob; juce::String& text; int setting; double maximum; float value; juce::Rectangle<int> area; };

    const TextKnob textKnobs[] =
    {
        { *back.integrationKnob, back.integrationText, tarn::vu::integrationIndex, 20, (float) s.integrationSetting * 20.0f, BackPanel::integrationTextArea() },
        { *back.referenceKnob,   back.referenceText,   tarn::vu::referenceIndex,   24, (float) s.referenceSetting * 24.0f,   BackPanel::referenceTextArea() },
        { *back.holdTimeKnob,    back.holdTimeText,    tarn::vu::holdIndex,        20, (float) s.holdSetting * 20.0f,        BackPanel::holdTimeTextArea() },
    };

    for (auto& k : textKnobs)
    {
        const auto text = processorRef.getSettingText (k.setting);

        if (k.text != text)
        {
            k.knob.setRange (0, k.maximum, 0.25);
            k.knob.setValue (k.value, juce::dontSendNotification);
            k.knob.setRange (0, k.maximum, 1);
            k.text = text;
            back.repaint (k.area);
        }
    }

    back.vuTypeButton->setToggleState (tarn::VuMeasurement::isTypeB (s.typeSetting), juce::dontSendNotification);
    back.midAttenSwitch->setValue (truncToInt (s.midSetting * 2.0f + 0.5f), juce::dontSendNotification);
    front.holdSwitch->setValue (holdModeOf (parameter (processorRef, 1)), juce::dontSendNotification);

    const bool ms = truncToInt (parameter (processorRef, 0) + 0.5f) != 0;
    const int frame = backlightFrame();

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

    if (front.background.isValid())
    {
        // Drawn into the shared LR or MS picture itself; every dial frame is opaque.
        juce::Graphics g (front.background);
        const int sourceY = 122 * front.backlightIndex;
        g.drawImage (front.dialStrip, 12, 16, 250, 122, 0, sourceY, 250, 122, false);
        g.drawImage (front.dialStrip, 277, 16, 250, 122, 0, sourceY, 250, 122, false);
    }

    front.repaint();
}

//==============================================================================
void TarnKestraAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& front = *frontPanel;
    auto& back = *backPanel;
    auto& s = tarn::vu::globalSettings();

    if (! front.flipRequest && ! back.flipRequest)
    {
        processorRef.setGlobalSetting (tarn::vu::backlitIndex, (float) (back.backlightKnob->getValue() * 0.25));
        processorRef.setGlobalSetting (tarn::vu::overRefIndex, (float) (back.overRefKnob->getValue() * overRefScale));
        processorRef.setGlobalSetting (tarn::vu::overIndex, (float) (back.overCountKnob->getValue() * overCountScale));
        // The stored type changes only when the button shows the other one.
        if (back.vuTypeButton->getToggleState() != tarn::VuMeasurement::isTypeB (s.typeSetting))
            s.typeSetting = back.vuTypeButton->getToggleState() ? 1.0f : 0.0f;
        notifyHost (processor, 1, (float) (front.holdSwitch->getValue() * 0.5));
        processorRef.setGlobalSetting (tarn::vu::midIndex, (float) (back.midAttenSwitch->getValue() * 0.5));
        notifyHost (processorRef, 0, front.lrmsButton->getToggleState() ? 1.0f : 0.0f);

        back.referenceText = processorRef.getSettingText (tarn::vu::referenceIndex);
        back.integrationText = processorRef.getSettingText (tarn::vu::integrationIndex);
        back.holdTimeText = processorRef.getSettingText (tarn::vu::holdIndex);
        back.repaint();

        front.backlightIndex = backlightFrame();
        composeFrontPicture();
    }

    if (front.flipRequest)
    {
        front.flipRequest = false;
        front.toBack();
        back.toFront (true);
        front.setVisible (false);
        back.setVisible (true);
        repaint();
    }

    if (back.flipRequest)
    {
        tarn::vu::saveGlobalSettings();
        back.flipRequest = false;
        front.setVisible (true);
        front.repaint();
        back.setVisible (false);
        front.toFront (true);
        back.toBack();
        repaint();
    }

    back.uiChanged = false;
    front.uiChanged = false;
}

void TarnKestraAudioProcessorEditor::handleCommandMessage (int commandId)
{
    auto& back = *backPanel;

    switch (commandId)
    {
        case tarn::vu::integrationIndex:
            processorRef.setGlobalSetting (commandId, (float) (back.integrationKnob->getValue() * timeScale));
            break;

        case tarn::vu::referenceIndex:
            processorRef.setGlobalSetting (commandId, (float) (back.referenceKnob->getValue() * referenceScale));
            break;

        case tarn::vu::holdIndex:
            processorRef.setGlobalSetting (commandId, (float) (back.holdTimeKnob->getValue() * timeScale));
            break;

        default:
            break;
    }
}
