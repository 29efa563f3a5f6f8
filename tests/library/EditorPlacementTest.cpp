// Every plug-in's editor in a host window that keeps a strip of its own above the editor, as
// JUCE's plug-in host does with its title bar: the host moves the editor's window below the strip
// as soon as the editor has opened, and the editor must stay there, also when it is closed and
// opened again.
#include <generated/BuiltPlugins.h>
#include <tools/host/EditorWindow.h>
#include <support/TestSupport.h>

using tarn::host::EditorWindow;
using tarn::host::Plugin;
using tarn::test::BuiltPlugin;

namespace
{
    struct EditorPlacement : public ::testing::TestWithParam<BuiltPlugin>
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "no X display: run under xvfb-run";
        }

        tarn::test::ScopedStoreFolder store;
    };
}

INSTANTIATE_TEST_SUITE_P (Built, EditorPlacement, ::testing::ValuesIn (tarn::test::builtPlugins),
                          [] (const auto& test) { return std::string (test.param.code); });

TEST_P (EditorPlacement, TheEditorStaysWhereTheHostMovedIt)
{
    juce::String error;
    auto plugin = Plugin::load (juce::File (GetParam().library), error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->start (48000.0, 512);

    constexpr int titleBar = 24;

    // The host's move may come before the editor's first idle call or after a few of them; each
    // way, the first opening and the ones after it.
    for (int idlesBeforeTheMove : { 0, 1, 2 })
    {
        for (int opening = 1; opening <= 3; ++opening)
        {
            EditorWindow window (*plugin, error, titleBar);
            ASSERT_TRUE (window.isOpen()) << error;

            for (int i = 0; i < idlesBeforeTheMove; ++i)
                window.idleFor (0);

            window.moveEditor (0, titleBar);
            window.idleFor (300);

            EXPECT_EQ (window.editorPosition(), juce::Point<int> (0, titleBar))
                << "opening " << opening << ", host moved the editor after " << idlesBeforeTheMove << " idle calls";
        }
    }
}
