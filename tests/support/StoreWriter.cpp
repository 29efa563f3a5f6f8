// Writes COUNT text values named PREFIX0 .. PREFIX<COUNT-1> into the settings store, one write
// each, as a plug-in instance in another host process would.
#include <platform/settings/SettingsStore.h>

int main (int argc, char* argv[])
{
    if (argc < 3)
        return 2;

    const juce::String prefix (argv[1]);
    const int count = juce::String (argv[2]).getIntValue();
    int failures = 0;

    for (int i = 0; i < count; ++i)
        if (! tarn::platform::SettingsStore::setValue ("HKEY_CURRENT_USER\\Software\\Tarn-well\\TEST\\" + prefix + juce::String (i),
                                                       juce::String (i)))
            ++failures;

    return failures == 0 ? 0 : 1;
}
