#include "SettingsStore.h"

#if JUCE_WINDOWS

namespace tarn::platform
{

juce::String SettingsStore::getValue (const juce::String& valuePath, const juce::String& defaultText)
{
    return juce::WindowsRegistry::getValue (valuePath, defaultText);
}

bool SettingsStore::setValue (const juce::String& valuePath, const juce::String& text)
{
    return juce::WindowsRegistry::setValue (valuePath, text);
}

bool SettingsStore::setNumberValue (const juce::String& valuePath, juce::uint32 number)
{
    return juce::WindowsRegistry::setValue (valuePath, number);
}

bool SettingsStore::setBinaryValue (const juce::String& valuePath, const juce::MemoryBlock& data)
{
    return juce::WindowsRegistry::setValue (valuePath, data);
}

bool SettingsStore::deleteValue (const juce::String& valuePath)
{
    return juce::WindowsRegistry::deleteValue (valuePath);
}

} // namespace tarn::platform

#else

#include <juce_data_structures/juce_data_structures.h>
#include <platform/xml/SafeXml.h>

namespace tarn::platform
{

namespace
{
    // Each value is kept as "<type>:<data>", so a text value and a number value are told apart:
    //   sz:0.5          a text value (REG_SZ)
    //   dword:42        a 32-bit number value (REG_DWORD), decimal
    //   binary:0a1b...  any other value, which readers take as absent
    const juce::String textPrefix   ("sz:");
    const juce::String numberPrefix ("dword:");
    const juce::String binaryPrefix ("binary:");

    juce::CriticalSection& storeMutex()
    {
        static juce::CriticalSection mutex;
        return mutex;
    }

    juce::PropertiesFile::Options storeOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "registry";
        options.folderName = "Tarn-well";
        options.filenameSuffix = ".xml";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;   // saved explicitly, never by a timer
        options.ignoreCaseOfKeyNames = true;      // registry names ignore case
        options.doNotSave = false;
        return options;
    }

    juce::String normalisePath (const juce::String& valuePath)
    {
        return valuePath.replaceCharacter ('/', '\\').trim();
    }

    /** The store's XML, or nothing when the file is missing, damaged or does not parse. The
        bytes are checked before the framework's parser sees them (it can be made to hang or to
        read out of bounds by damaged text). */
    std::unique_ptr<juce::XmlElement> parseStore (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return nullptr;

        const auto* text = static_cast<const char*> (bytes.getData());

        if (! isSafeXmlText (text, bytes.getSize()))
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (text, (int) bytes.getSize()));
    }

    /** Reads the whole store, or nothing when the file is missing or does not parse. */
    juce::StringPairArray readAll (const juce::File& file)
    {
        juce::StringPairArray values (true);

        if (auto xml = parseStore (file))
        {
            if (xml->hasTagName ("PROPERTIES"))
                for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                    if (e->hasAttribute ("name") && e->hasAttribute ("val"))
                        values.set (e->getStringAttribute ("name"), e->getStringAttribute ("val"));
        }

        return values;
    }

    /** Changes one entry with the file re-read under the lock, so that nothing another thread or
        process wrote in between is lost. A file that exists but no longer parses is kept beside
        the new one as "registry.xml.corrupt" before it is replaced. */
    template <typename Change>
    bool modifyStore (Change&& change)
    {
        const juce::ScopedLock threadLock (storeMutex());

        const auto file = SettingsStore::getStoreFile();

        // Another process may create the folder at the same moment: what counts is that it exists.
        const auto folder = file.getParentDirectory();

        if (! folder.createDirectory() && ! folder.isDirectory())
            return false;

        // One lock per user: the store is the user's own.
        juce::InterProcessLock processLock ("Tarn-well-registry-" + juce::SystemStats::getLogonName());
        const juce::InterProcessLock::ScopedLockType processGuard (processLock);

        if (! processGuard.isLocked())
            return false;

        // A damaged file is kept aside, and the framework never parses it.
        if (file.existsAsFile() && file.getSize() > 0 && parseStore (file) == nullptr)
            if (! file.moveFileTo (file.withFileExtension (".xml.corrupt")))
                return false;

        auto options = storeOptions();
        options.processLock = &processLock;

        juce::PropertiesFile store (file, options);   // reads the file under the same lock
        change (store);
        return store.save();
    }
}

juce::File SettingsStore::getStoreFile()
{
    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    juce::File base = juce::File::isAbsolutePath (configHome)
                        ? juce::File (configHome)
                        : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    return base.getChildFile ("Tarn-well").getChildFile ("registry.xml");
}

juce::String SettingsStore::getValue (const juce::String& valuePath, const juce::String& defaultText)
{
    juce::StringPairArray values;

    {
        const juce::ScopedLock threadLock (storeMutex());
        values = readAll (getStoreFile());
    }

    const auto key = normalisePath (valuePath);

    if (! values.containsKey (key))
        return defaultText;

    const auto stored = values[key];

    if (stored.startsWith (textPrefix))
        return stored.substring (textPrefix.length());

    if (stored.startsWith (numberPrefix))
    {
        const auto digits = stored.substring (numberPrefix.length()).trim();

        if (digits.isNotEmpty() && digits.containsOnly ("0123456789"))
            return juce::String ((int) (juce::uint32) digits.getLargeIntValue());   // as the registry reads a DWORD
    }

    return defaultText;
}

bool SettingsStore::setValue (const juce::String& valuePath, const juce::String& text)
{
    return modifyStore ([&] (juce::PropertiesFile& store) { store.setValue (normalisePath (valuePath), textPrefix + text); });
}

bool SettingsStore::setNumberValue (const juce::String& valuePath, juce::uint32 number)
{
    return modifyStore ([&] (juce::PropertiesFile& store)
                        { store.setValue (normalisePath (valuePath), numberPrefix + juce::String ((juce::int64) number)); });
}

bool SettingsStore::setBinaryValue (const juce::String& valuePath, const juce::MemoryBlock& data)
{
    return modifyStore ([&] (juce::PropertiesFile& store)
                        { store.setValue (normalisePath (valuePath), binaryPrefix + juce::String::toHexString (data.getData(), (int) data.getSize(), 0)); });
}

bool SettingsStore::deleteValue (const juce::String& valuePath)
{
    return modifyStore ([&] (juce::PropertiesFile& store) { store.removeValue (normalisePath (valuePath)); });
}

} // namespace tarn::platform

#endif
