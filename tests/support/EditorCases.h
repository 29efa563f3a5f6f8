#pragma once

// Typed tests that all four editors share. Each plug-in's test program instantiates them (at
// namespace scope) with its own editor fixture, which gives processor and editor (the editor's
// timer stopped) and the indexes of its host parameters: holdIndex, and lrmsIndex (-1 for a meter
// without LR/MS).
//     INSTANTIATE_TYPED_TEST_SUITE_P (Vu, EditorHostValues, VuEditorFixture);

#include "HostParameters.h"
#include "MessagePump.h"
#include "TestSupport.h"
#include "UnrulyValues.h"

template <typename Fixture>
struct EditorHostValues : public Fixture {};

TYPED_TEST_SUITE_P (EditorHostValues);

// Whatever a careless host sets, the front face shows the meter's own reading of it (the hold
// mode it runs in, MS where it measures MS, with the picture that goes with it), and the display
// tick returns.
TYPED_TEST_P (EditorHostValues, UnrulyHostValuesGiveTheMetersRuleAndLetTheTimerReturn)
{
    auto& e = *this->editor;

    for (const auto& c : tarn::test::unrulyValues)
    {
        SCOPED_TRACE (c.name);
        tarn::test::setParam (*this->processor, TestFixture::holdIndex, c.value);

        if constexpr (TestFixture::lrmsIndex >= 0)
            tarn::test::setParam (*this->processor, TestFixture::lrmsIndex, c.value);

        e.refreshControls (true);
        e.timerCallback();
        ASSERT_TRUE (tarn::test::postedMessagesSettle());

        auto& front = *e.frontPanel;
        EXPECT_EQ (front.holdSwitch->getValue(), c.holdSwitch);

        if constexpr (TestFixture::lrmsIndex >= 0)
        {
            EXPECT_EQ (front.lrmsButton->getToggleState(), c.midSide);
            EXPECT_TRUE (front.background.getPixelData() == (c.midSide ? front.msBackground : front.lrBackground).getPixelData());
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P (EditorHostValues, UnrulyHostValuesGiveTheMetersRuleAndLetTheTimerReturn);
