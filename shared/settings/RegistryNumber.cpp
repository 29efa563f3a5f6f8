#include "RegistryNumber.h"
#include <shared/measurement/NumberText.h>

#include <platform/settings/SettingsStore.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>

namespace tarn
{

float RegistryNumber::read (const juce::String& keyPath, const char* valueName, const char* absentText)
{
    const auto text = platform::SettingsStore::getValue (keyPath + valueName, absentText);
    return (float) decimalValue (text);
}

void RegistryNumber::write (const juce::String& keyPath, const char* valueName, float value)
{
    platform::SettingsStore::setValue (keyPath + valueName, formatG9 ((double) value));
}

//==============================================================================
SettingsRegistry::SettingsRegistry (const char* keyPath, std::initializer_list<Entry> entries)
    : key (keyPath), table (entries)
{
}

SettingsRegistry::SettingsRegistry (const char* keyPath, std::vector<Entry> entries)
    : key (keyPath), table (std::move (entries))
{
}

const SettingsRegistry::Entry* SettingsRegistry::find (int index) const noexcept
{
    for (auto& e : table)
        if (e.index == index)
            return &e;

    return nullptr;
}

float SettingsRegistry::read (int index) const
{
    if (auto* e = find (index))
        return RegistryNumber::read (key, e->valueName, e->absentText);

    return 0.0f;
}

void SettingsRegistry::write (int index, float value) const
{
    if (auto* e = find (index))
        RegistryNumber::write (key, e->valueName, value);
}

std::vector<float> SettingsRegistry::readForLoading (const std::vector<int>& indices) const
{
    std::vector<std::pair<juce::String, juce::String>> request;

    for (int index : indices)
        if (auto* e = find (index))
            request.emplace_back (juce::String (key) + e->valueName, e->absentText);
        else
            request.emplace_back (juce::String(), juce::String ("0"));

    const auto texts = platform::SettingsStore::getValues (request);
    std::vector<float> values;

    for (size_t i = 0; i < indices.size(); ++i)
    {
        const double v = (float) decimalValue (texts[(int) i]);
        auto* e = find (indices[i]);

        values.push_back (e != nullptr && ! (v >= 0.0 && v <= 1.0) ? e->fallback : (float) v);   // NaN included
    }

    return values;
}

//==============================================================================
namespace
{
    using Texts = std::vector<std::pair<juce::String, juce::String>>;

    /** The save that found the lock held, and how long the retry timer pauses before it tries
        it again. */
    struct PendingSave
    {
        Texts texts;
        bool pending = false;
        int retryPause = 0;
    };

    PendingSave& pendingSave()
    {
        static PendingSave p;
        return p;
    }

    juce::CriticalSection& saveMutex()
    {
        static juce::CriticalSection m;
        return m;
    }

    std::atomic<int> savers { 0 };

    /** How long the last instance waits for the lock when it goes. */
    constexpr int lastInstanceWaitMilliseconds = 1500;

    /** Says on stderr that a save was lost: each one, since each loses what the user set. */
    void reportLostSave (const Texts& texts, platform::SettingsStore::WriteResult result)
    {
        const auto what = texts.empty() ? juce::String() : texts.front().first.upToLastOccurrenceOf ("\\", false, false);
        const auto why = result == platform::SettingsStore::WriteResult::busy     ? "another program held its lock"
                       : result == platform::SettingsStore::WriteResult::tooLarge ? "the file would have grown past 64 MB"
                                                                                  : "it could not be written";
       #if JUCE_WINDOWS
        const auto where = juce::String ("the registry");
       #else
        const auto where = platform::SettingsStore::getStoreFile().getFullPathName();
       #endif
        std::fprintf (stderr, "Tarn-well: the settings %s were not saved in %s: %s.\n",
                      what.toRawUTF8(), where.toRawUTF8(), why);
    }

    /** The pause before a pending save is first tried again, and again after a save landed. */
    constexpr int firstRetryPauseMilliseconds = 100;

    /** Each try that fails doubles the pause before the next one, up to this. A try reads and
        writes the whole store on the message thread: another program that keeps the store
        from being written (by replacing its lock file, say) must not keep that thread busy. */
    constexpr int longestRetryPauseMilliseconds = 3200;

    /** Tries a pending save again on the message thread until it is stored, whether or not an
        editor is open. Started when a save goes pending; deleted with the framework's other
        objects when the last instance goes (the last instance's own save replaces it). The
        pause runs from the end of a try, so that tries never follow each other back to back. */
    class PendingSaveRetry : public juce::Timer,
                             public juce::DeletedAtShutdown
    {
    public:
        PendingSaveRetry() = default;
        ~PendingSaveRetry() override
        {
            stopTimer();
            clearSingletonInstance();
        }

        void timerCallback() override
        {
            stopTimer();

            if (const auto pause = retryPendingSettingsSave(); pause > 0)
                startTimer (pause);
        }

        JUCE_DECLARE_SINGLETON (PendingSaveRetry, false)
        JUCE_DECLARE_NON_COPYABLE (PendingSaveRetry)
    };

    /** Writes the texts, or keeps them pending when the lock is held. */
    bool writeTexts (Texts texts, int waitMilliseconds, bool reportFailure)
    {
        auto& p = pendingSave();
        const auto result = platform::SettingsStore::setValues (texts, waitMilliseconds);

        if (result == platform::SettingsStore::WriteResult::written)
        {
            p.pending = false;
            p.texts.clear();
            return true;
        }

        if (result == platform::SettingsStore::WriteResult::busy && ! reportFailure)
        {
            p.texts = std::move (texts);

            if (p.pending)
            {
                p.retryPause = juce::jmin (p.retryPause * 2, longestRetryPauseMilliseconds);
            }
            else
            {
                p.pending = true;
                p.retryPause = firstRetryPauseMilliseconds;

                // A host always runs the framework's message loop; without one no timer could fire.
                if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                    if (auto* retry = PendingSaveRetry::getInstance())
                        retry->startTimer (p.retryPause);
            }

            return false;
        }

        p.pending = false;
        p.texts.clear();
        reportLostSave (texts, result);
        return false;
    }
}

JUCE_IMPLEMENT_SINGLETON (PendingSaveRetry)

bool SettingsRegistry::save (const std::vector<std::pair<int, float>>& values, SaveWait wait) const noexcept
{
    try
    {
        Texts texts;

        for (auto& [index, value] : values)
            if (auto* e = find (index))
                texts.emplace_back (juce::String (key) + e->valueName, formatG9 ((double) value));

        const bool last = wait == SaveWait::lastInstance;
        const juce::ScopedLock sl (saveMutex());
        return writeTexts (std::move (texts), last ? lastInstanceWaitMilliseconds : 0, last);
    }
    catch (...)
    {
        return false;
    }
}

int retryPendingSettingsSave() noexcept
{
    try
    {
        const juce::ScopedLock sl (saveMutex());
        auto& p = pendingSave();

        if (p.pending)
            writeTexts (p.texts, 0, false);

        return p.pending ? p.retryPause : 0;
    }
    catch (...)
    {
        return firstRetryPauseMilliseconds;
    }
}

bool isSettingsSavePending() noexcept
{
    const juce::ScopedLock sl (saveMutex());
    return pendingSave().pending;
}

void settingsSaverOpened() noexcept             { ++savers; }
bool settingsSaverClosed() noexcept             { return --savers <= 0; }

juce::String getManualPath()
{
    return platform::SettingsStore::getValue (manualPathValue, {});
}

} // namespace tarn
