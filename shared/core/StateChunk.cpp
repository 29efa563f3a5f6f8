#include "StateChunk.h"
#include <shared/measurement/NumberText.h>

#include <platform/xml/SafeXml.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarn::StateChunk
{

void write (juce::MemoryBlock& destination, const char* rootTag, std::initializer_list<Attribute> attributes)
{
    juce::XmlElement element (rootTag);

    for (auto& a : attributes)
        element.setAttribute (a.name, formatG9 (a.value));

    const auto text = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto utf8 = text.toRawUTF8();
    const auto n = text.getNumBytesAsUTF8();

    destination.setSize (n + 9, false);
    auto* bytes = static_cast<juce::uint8*> (destination.getData());

    const juce::uint32 le[2] = { juce::ByteOrder::swapIfBigEndian (magic),
                                 juce::ByteOrder::swapIfBigEndian ((juce::uint32) n) };
    memcpy (bytes, le, 8);
    memcpy (bytes + 8, utf8, n);
    bytes[8 + n] = 0;
}

std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes, const std::vector<const char*>& attributesKept)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    auto* bytes = static_cast<const juce::uint8*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto storedLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength <= 0)
        return nullptr;

    const auto length = juce::jmin (storedLength, sizeInBytes - 8);

    const auto* text = reinterpret_cast<const char*> (bytes + 8);

    // A zero byte ends the text, as it would for the framework's decoder.
    const auto n = (size_t) (std::find (text, text + length, '\0') - text);

    if (! platform::isSafeXmlText (text, n))
        return nullptr;

    // Only the names a chunk of ours holds reach the parser (see parseWithOnlyNames).
    return platform::parseWithOnlyNames (text, n, {}, attributesKept);
}

bool read (const void* data, int sizeInBytes, const char* rootTag,
           std::initializer_list<std::pair<const char*, double*>> attributes)
{
    std::vector<const char*> names;

    for (auto& a : attributes)
        names.push_back (a.first);

    std::unique_ptr<juce::XmlElement> element;

    try
    {
        element = parse (data, sizeInBytes, names);
    }
    catch (...)
    {
        return false;   // no memory for it: nothing may throw out of a host's call
    }

    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (rootTag))
        return false;

    // One pass over the attributes, taking each off the front of the element's list as it is
    // read: the framework finds an attribute by its index by walking the list from its start,
    // which made reading a chunk with many attributes take minutes.
    std::vector<bool> found (attributes.size(), false);

    for (;;)
    {
        const juce::String name (element->getAttributeName (0));

        if (name.isEmpty())
            break;

        size_t k = 0;

        for (auto& [wanted, value] : attributes)
        {
            if (! found[k] && name.equalsIgnoreCase (wanted))
            {
                // Every parameter runs from 0 to 1: a value beyond that (1e308 would narrow to
                // an infinity, which the next save would write as a text that loads as 0) is
                // taken to the nearer end; a value that is no number keeps the current one.
                const auto v = decimalValue (element->getAttributeValue (0));

                if (! std::isnan (v))
                    *value = juce::jlimit (0.0, 1.0, v);

                found[k] = true;
            }

            ++k;
        }

        element->removeAttribute (juce::Identifier (name));
    }

    return true;
}

} // namespace tarn::StateChunk
