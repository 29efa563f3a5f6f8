#include "FrontPanel.h"

#include <shared/EmbeddedImages.h>

FrontPanel::FrontPanel()
    : tarn::FrontPanelEvents (flipZone())
{
    setSize (540, 167);
    flipRequest = false;
    uiChanged = false;

    lrBackground = tarn::loadEmbeddedImage ("frontBackgroundLRImage");
    msBackground = tarn::loadEmbeddedImage ("frontBackgroundMSImage");
    background = lrBackground;

    // Main needles from radius 3 to 121; the hold needle is the 13-pixel tip from 108 to 121.
    meterL = std::make_unique<tarn::ppm::COldVuMeter2> (pivotL(), 3.0f, 121.0f, 108.0f, 121.0f);
    addAndMakeVisible (meterL.get());
    meterL->setBounds (meterBoundsL());

    meterR = std::make_unique<tarn::ppm::COldVuMeter2> (pivotR(), 3.0f, 121.0f, 108.0f, 121.0f);
    addAndMakeVisible (meterR.get());
    meterR->setBounds (meterBoundsR());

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
    holdSwitch.reset();
    lrmsButton.reset();
    helpButton.reset();
    manualFile.reset();
}

void FrontPanel::paint (juce::Graphics& g)
{
    tarn::drawPanelPicture (g, background, *this);
}
