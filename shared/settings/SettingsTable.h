#pragma once

#include "RegistryNumber.h"

#include <atomic>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarn
{

//==============================================================================
/** What applying one raw setting value did. */
enum class SettingEffect
{
    none,            // no setting has this number: nothing changed
    applied,         // the raw value and its working values are stored
    timingKept,      // the integration time, set to the time it already had
    timingChanged    // the integration time, set to another time
};

/** One setting of a meter family: where the store keeps it and the law that gives its working
    values. A family (VU, PPM) describes each of its settings once (VuSettingsLaws.h,
    PpmSettingsLaws.h); each plug-in then numbers the ones it uses in its SettingsTable.
*/
template <typename Values>
struct SettingLaw
{
    const char* valueName;      // joined to the family's key path, with its backslash: "\\vuType"
    const char* absentText;     // the text read when the store has no such value
    float fallback;             // loaded instead of a stored value outside 0..1

    /** Stores the raw value (0 to 1) and derives its working values. */
    SettingEffect (*apply) (Values&, float raw) noexcept;

    /** The raw value that a save writes. */
    float (*saved) (const Values&) noexcept;
};

/** A library's process-wide settings (static storage, shared by its instances): the family's
    values, and whether they have been loaded from the store yet (see SettingsTable::loadOnce). */
template <typename Values>
struct ProcessSettings  : public Values
{
    std::atomic<bool> settingsLoaded { false };
};

//==============================================================================
/** One plug-in's settings: per number it gives a setting, the family's law for it. The rows'
    order is the order in which a load applies the values and a save lists them.

    Every plug-in reads, sets, loads and saves its settings through its table; a new setting is
    one SettingLaw in its family's laws and one row in each plug-in table that uses it.
*/
template <typename Values>
class SettingsTable
{
public:
    struct Row
    {
        int index;                          // the plug-in's number of the setting
        const SettingLaw<Values>* law;
    };

    SettingsTable (const char* keyPath, std::initializer_list<Row> tableRows)
        : rows (tableRows), store (keyPath, entriesOf (tableRows))
    {
    }

    /** The law of the setting numbered index, or nullptr. */
    const SettingLaw<Values>* lawOf (int index) const noexcept
    {
        for (auto& row : rows)
            if (row.index == index)
                return row.law;

        return nullptr;
    }

    /** Applies a raw value to the setting numbered index; numbers that are no setting do nothing. */
    SettingEffect set (Values& values, int index, float raw) const noexcept
    {
        auto* law = lawOf (index);
        return law != nullptr ? law->apply (values, raw) : SettingEffect::none;
    }

    /** Reads every setting from one reading of the store (a stored value outside 0..1 gives its
        fallback) and hands each to apply (index, raw), in the rows' order. */
    template <typename Apply>
    void load (Apply&& apply) const
    {
        const auto values = store.readForLoading (indices());

        for (size_t i = 0; i < rows.size(); ++i)
            apply (rows[i].index, values[i]);
    }

    /** load(), the first time it is called for these settings in the process; returns whether it
        loaded. */
    template <typename Apply>
    bool loadOnce (ProcessSettings<Values>& settings, Apply&& apply) const
    {
        bool expected = false;

        if (! settings.settingsLoaded.compare_exchange_strong (expected, true))
            return false;

        load (std::forward<Apply> (apply));
        return true;
    }

    /** Writes every raw value in one save (see SettingsRegistry::save). */
    bool save (const Values& values, SettingsRegistry::SaveWait wait) const noexcept
    {
        std::vector<std::pair<int, float>> raw;

        try
        {
            for (auto& row : rows)
                raw.emplace_back (row.index, row.law->saved (values));
        }
        catch (...)
        {
            return false;
        }

        return store.save (raw, wait);
    }

    /** The store values under this table's numbers. */
    const SettingsRegistry& registry() const noexcept       { return store; }

private:
    static std::vector<SettingsRegistry::Entry> entriesOf (std::initializer_list<Row> tableRows)
    {
        std::vector<SettingsRegistry::Entry> entries;

        for (auto& row : tableRows)
            entries.push_back ({ row.index, row.law->valueName, row.law->absentText, row.law->fallback });

        return entries;
    }

    std::vector<int> indices() const
    {
        std::vector<int> result;

        for (auto& row : rows)
            result.push_back (row.index);

        return result;
    }

    std::vector<Row> rows;
    SettingsRegistry store;
};

} // namespace tarn
