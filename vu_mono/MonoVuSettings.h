#pragma once

#include <shared/VuSettingsLaws.h>

namespace tarn::vu_mono
{

//==============================================================================
/** The mono VU meter's process-wide meter settings: its own set, in static storage of its library,
    shared by its instances in the host process. It has no controls for them: it reads the values
    the stereo VU meter keeps in the store and derives the working values by the same laws. It
    never writes the store.

    Setting indexes: 2 VU type, 3 reference level, 4 integration time, 5 dial backlight,
    6 peak-hold time, 7 over sample count, 8 over reference. The stereo meter's mid attenuation is
    not read: the mono meter has no mid/side matrix.
*/
struct GlobalSettings  : public vu::SettingValues
{
};

/** The one instance, in static storage of the library. */
GlobalSettings& globalSettings() noexcept;

enum SettingIndex
{
    vuTypeIndex = 2,
    referenceIndex = 3,
    integrationIndex = 4,
    backlitIndex = 5,
    holdIndex = 6,
    overIndex = 7,
    overRefIndex = 8
};

/** The mono meter's numbers for the VU settings, and the stereo meter's store values under them. */
const vu::Numbering& numbering();

/** Reads a setting's store value (its absent text when there is none), narrowed to float. */
float readSetting (int index);

/** The order in which every read takes the settings. */
constexpr int loadOrder[] = { integrationIndex, referenceIndex, vuTypeIndex, backlitIndex,
                              holdIndex, overIndex, overRefIndex };

} // namespace tarn::vu_mono
