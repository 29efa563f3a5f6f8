#include "FrontPanel.h"

#include <shared/EmbeddedImages.h>

FrontPanel::FrontPanel()
    : tarn::FrontPanelEvents (flipZone())
{
    setSize (540, 167);
    backlightIndex = 2;
    flipRequest = false;
    uiChanged = false;

    lrBackground = tarn::loadEmbeddedImage ("frontBackgroundLRImage");
    msBackground = tarn::loadEmbeddedImage ("frontBackgroundMSImage");
    background = lrBackground;
    dialStrip = tarn::loadEmbeddedImage ("backlightDialImage");

    const juce::Point<float> pivot (128.0f, 155.0f);

    meterL = std::make_unique<COldVuMeter2> (pivot, 3.0f, 134.0f, 121.0f, 134.0f);
    addAndMakeVisible (meterL.get());
    meterL->setBounds (12, 16, 250, 116);

    meterR = std::make_unique<COldVuMeter2> (pivot, 3.0f, 134.0f, 121.0f, 134.0f);
    addAndMakeVisible (meterR.get());
    meterR->setBounds (277, 16, 250, 116);

    lrmsButton = std::make_unique<juce::ToggleButton>();
    lrmsButton->setClickingTogglesState (true);
    lrmsButton->setBounds (8, 142, 87, 24);
    lrmsButton->setLookAndFeel (&lrmsLook);
    addAndMakeVisible (lrmsButton.get());
    lrmsButton->addListener (this);

    holdSwitch = std::make_unique<juce::Slider>();
    holdSwitch->setSliderStyle (juce::Slider::LinearHorizontal);
    holdSwitch->setBounds (433, 142, 87, 24);
    holdSwitch->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    holdSwitch->setRange (0, 2, 1);
    holdSwitch->setLookAndFeel (&holdLook);
    addAndMakeVisible (holdSwitch.get());
    holdSwitch->addListener (this);
    holdSwitch->setDoubleClickReturnValue (true, 0);

    helpButton = std::make_unique<juce::ToggleButton>();
    helpButton->setBounds (528, 0, 16, 14);
    helpButton->addListener (this);
    helpButton->setLookAndFeel (&helpLook);
    addAndMakeVisible (helpButton.get());
    helpTarget = helpButton.get();
}

FrontPanel::~FrontPanel()
{
    // The controls go before the looks they are drawn with.
    meterL.reset();
    meterR.reset();
    lrmsButton.reset();
    holdSwitch.reset();
    helpButton.reset();
    manualFile.reset();
}

void FrontPanel::paint (juce::Graphics& g)
{
    tarn::drawPanelPicture (g, background, *this);
}
