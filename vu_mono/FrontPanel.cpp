#include "FrontPanel.h"

#include <shared/display/EmbeddedImages.h>

FrontPanel::FrontPanel()
    : tarn::FrontPanelEvents (flipZone())
{
    setSize (274, 167);
    backlightIndex = 2;
    flipRequest = false;
    uiChanged = false;

    background = tarn::loadOpaqueImage ("frontBackgroundImage");
    dialStrip = tarn::loadEmbeddedImage ("backlightDialImage");

    // The meter is given the raw Hold parameter and decides itself whether the hold needle shows.
    meter = std::make_unique<COldVuMeter2> (juce::Point<float> (128.0f, 155.0f), 3.0f, 134.0f, 121.0f, 134.0f,
                                            COldVuMeter2::HoldInput::holdParameter);
    addAndMakeVisible (meter.get());
    meter->setBounds (12, 16, 250, 116);

    helpButton = std::make_unique<juce::ToggleButton>();
    setUpHelpButton (*helpButton, { 262, 0, 16, 14 }, helpLook);

    holdSwitch = std::make_unique<juce::Slider>();
    setUpHoldSwitch (*holdSwitch, { 167, 142, 87, 24 }, holdLook);
}

FrontPanel::~FrontPanel()
{
    // The controls go before the looks they are drawn with.
    meter.reset();
    holdSwitch.reset();
    helpButton.reset();
    manualFile.reset();
}

void FrontPanel::paint (juce::Graphics& g)
{
    tarn::drawPanelPicture (g, background, *this);
}
