#include "MonoVuSettings.h"

namespace tarn::vu_mono
{

GlobalSettings& globalSettings() noexcept
{
    static GlobalSettings settings;
    return settings;
}

const vu::Numbering& numbering()
{
    static const vu::Numbering table (
    {
        { vuTypeIndex,      vu::Setting::type },
        { referenceIndex,   vu::Setting::reference },
        { integrationIndex, vu::Setting::integration },
        { backlitIndex,     vu::Setting::backlight },
        { holdIndex,        vu::Setting::hold },
        { overIndex,        vu::Setting::overCount },
        { overRefIndex,     vu::Setting::overReference },
    });

    return table;
}

float readSetting (int index)
{
    return numbering().registry().read (index);
}

} // namespace tarn::vu_mono
