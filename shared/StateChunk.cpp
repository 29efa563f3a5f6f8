#include "StateChunk.h"
#include "NumberText.h"

namespace tarn::StateChunk
{

namespace
{
    /** The framework's XML parser never returns from an element whose content holds a processing
        instruction or a comment followed by text (it steps back over them and finds them again).
        No chunk of ours has either inside its element, so such text is malformed here. */
    bool parserWouldHang (const juce::String& text)
    {
        auto p = text.getCharPointer();

        for (; ! p.isEmpty(); ++p)
        {
            if (*p == '<')
            {
                const auto next = p[1];

                if (juce::CharacterFunctions::isLetter (next) || next == '_' || next == ':')
                {
                    const auto rest = juce::String (p);
                    return rest.contains ("<?") || rest.contains ("<!--");
                }
            }
        }

        return false;
    }
}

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

std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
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

    // The decoder may look one multi-byte sequence past the end of malformed text; a zero-padded
    // copy keeps it inside memory we own.
    juce::HeapBlock<char> text ((size_t) length + 4, true);
    memcpy (text.get(), bytes + 8, (size_t) length);

    // Text that is not valid UTF-8 is malformed: the framework's decoder would step past its end.
    if (! juce::CharPointer_UTF8::isValidString (text.get(), length))
        return nullptr;

    const auto xml = juce::String::fromUTF8 (text.get(), length);

    if (parserWouldHang (xml))
        return nullptr;

    return juce::parseXML (xml);
}

bool read (const void* data, int sizeInBytes, const char* rootTag,
           std::initializer_list<std::pair<const char*, double*>> attributes)
{
    const auto element = parse (data, sizeInBytes);

    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (rootTag))
        return false;

    for (auto& [name, value] : attributes)
    {
        for (int i = 0; i < element->getNumAttributes(); ++i)
        {
            if (element->getAttributeName (i).equalsIgnoreCase (name))
            {
                *value = element->getAttributeValue (i).getDoubleValue();
                break;
            }
        }
    }

    return true;
}

} // namespace tarn::StateChunk
