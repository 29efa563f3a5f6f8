#include "StoreText.h"

#include <platform/xml/SafeXml.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::platform
{

namespace
{
    const char* const fileTag  = "PROPERTIES";
    const char* const valueTag = "VALUE";
    const char* const nameAttribute  = "name";
    const char* const valueAttribute = "val";

    bool isBlank (char c) noexcept      { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    const char* const replacementCharacter = "\xef\xbf\xbd";   // U+FFFD

    /** An attribute value or name as the parser would read it from damaged text, repaired:
        bytes that are no UTF-8 (zero bytes too) read as U+FFFD, entities other than XML's own
        as their literal text. */
    juce::String repairedText (std::string_view raw)
    {
        std::string out;
        out.reserve (raw.size());

        for (size_t i = 0; i < raw.size();)
        {
            if (raw[i] == '&')
            {
                if (const auto length = appendEntityAt (out, raw.substr (i)))
                {
                    i += length;
                    continue;
                }
            }

            const auto length = raw[i] == 0 ? 0 : strictUtf8Length (reinterpret_cast<const unsigned char*> (raw.data()) + i, raw.size() - i);

            if (length == 0)
            {
                out += replacementCharacter;
                ++i;
            }
            else
            {
                out.append (raw.substr (i, length));
                i += length;
            }
        }

        return juce::String::fromUTF8 (out.data(), (int) out.size());
    }
}

//==============================================================================
StoreText StoreText::parse (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes == 0)
        return {};   // no file yet, or an empty one: no values

    if (numBytes < (size_t) INT_MAX && isSafeXmlText (text, numBytes))
    {
        // Only the names the store itself uses reach the parser (see parseWithOnlyNames).
        if (auto xml = parseWithOnlyNames (text, numBytes, { valueTag }, { nameAttribute, valueAttribute }))
        {
            if (xml->hasTagName (fileTag))
            {
                StoreText result;
                result.entries.reserve ((size_t) xml->getNumChildElements());

                // Each element goes as soon as it is read: the tree and the values it turns into
                // are never both whole.
                while (auto* e = xml->getFirstChildElement())
                {
                    if (e->hasTagName (valueTag) && e->hasAttribute (nameAttribute) && e->hasAttribute (valueAttribute))
                        result.set (e->getStringAttribute (nameAttribute), e->getStringAttribute (valueAttribute));

                    xml->removeChildElement (e, true);
                }

                return result;
            }
        }
    }

    return recover (text, numBytes);
}

StoreText StoreText::recover (const char* text, size_t numBytes)
{
    // Every <VALUE ...> or <VALUE .../> element whose name and val attributes are whole. A value
    // never holds a raw "<" (the store writes it as &lt;), so one that runs into a "<" has lost
    // its closing quote, and the next element starts there.
    StoreText result;
    result.damaged = true;

    const std::string_view s (text, numBytes);
    const std::string_view open ("<VALUE");
    size_t pos = 0;

    while ((pos = s.find ('<', pos)) != std::string_view::npos)
    {
        if (s.compare (pos, 4, "<!--") == 0)
        {
            const auto end = s.find ("-->", pos + 4);

            if (end == std::string_view::npos)
                break;

            pos = end + 3;
            continue;
        }

        const auto afterTag = pos + open.size();

        if (s.compare (pos, open.size(), open) != 0 || afterTag >= s.size()
             || ! (isBlank (s[afterTag]) || s[afterTag] == '/' || s[afterTag] == '>'))
        {
            ++pos;
            continue;
        }

        std::optional<juce::String> name, value;
        bool whole = false;
        auto k = afterTag;

        for (;;)
        {
            while (k < s.size() && isBlank (s[k]))
                ++k;

            if (k >= s.size())
                break;

            if (s[k] == '>' || s.compare (k, 2, "/>") == 0)
            {
                whole = true;
                break;
            }

            const auto attributeStart = k;

            while (k < s.size() && isNameChar (s[k]))
                ++k;

            const auto attribute = s.substr (attributeStart, k - attributeStart);

            while (k < s.size() && isBlank (s[k]))
                ++k;

            if (attribute.empty() || k >= s.size() || s[k] != '=')
                break;

            ++k;

            while (k < s.size() && isBlank (s[k]))
                ++k;

            if (k >= s.size() || (s[k] != '"' && s[k] != '\''))
                break;

            const auto quote = s[k++];
            const auto end = s.find_first_of (quote == '"' ? "\"<" : "'<", k);

            if (end == std::string_view::npos || s[end] != quote)
                break;

            if (attribute == nameAttribute && ! name)
                name = repairedText (s.substr (k, end - k));
            else if (attribute == valueAttribute && ! value)
                value = repairedText (s.substr (k, end - k));

            k = end + 1;
        }

        if (whole && name && value)
            result.set (*name, *value);

        pos = k;   // past this element, or at the "<" that cut it short
    }

    return result;
}

juce::String StoreText::toXml() const
{
    // Children are put in front one by one from the last (appending walks the whole list).
    juce::XmlElement root (fileTag);

    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
    {
        if (! e->present)
            continue;

        auto* child = new juce::XmlElement (valueTag);
        child->setAttribute (nameAttribute, e->name);
        child->setAttribute (valueAttribute, e->value);
        root.prependChildElement (child);
    }

    return root.toString();
}

//==============================================================================
std::string StoreText::keyOf (const juce::String& name)
{
    // Names are ASCII as a rule: lower them without the locale's help then.
    const auto* utf8 = name.toRawUTF8();
    const auto n = name.getNumBytesAsUTF8();
    std::string lowered (utf8, n);

    for (auto& c : lowered)
    {
        if ((unsigned char) c >= 0x80)
            return name.toLowerCase().toStdString();

        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    }

    return lowered;
}

const juce::String* StoreText::find (const juce::String& name) const
{
    const auto found = byName.find (keyOf (name));

    if (found == byName.end() || ! entries[found->second].present)
        return nullptr;

    return &entries[found->second].value;
}

bool StoreText::set (const juce::String& name, const juce::String& value)
{
    const auto [found, isNew] = byName.emplace (keyOf (name), entries.size());

    if (isNew)
    {
        entries.push_back ({ name, value, true });
        return true;
    }

    auto& e = entries[found->second];

    if (e.present && e.value == value)
        return false;

    if (! e.present)
        e.name = name;

    e.value = value;
    e.present = true;
    return true;
}

bool StoreText::remove (const juce::String& name)
{
    const auto found = byName.find (keyOf (name));

    if (found == byName.end() || ! entries[found->second].present)
        return false;

    entries[found->second].present = false;
    return true;
}

std::vector<std::pair<juce::String, juce::String>> StoreText::getValues() const
{
    std::vector<std::pair<juce::String, juce::String>> values;

    for (auto& e : entries)
        if (e.present)
            values.emplace_back (e.name, e.value);

    return values;
}

} // namespace tarn::platform
