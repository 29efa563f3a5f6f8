#include "StoreText.h"

#include <platform/xml/SafeXml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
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

    /** Tag names as the reader compares them: ignoring case (the names recovery reads are
        ASCII). */
    struct TagOrder
    {
        bool operator() (std::string_view a, std::string_view b) const noexcept
        {
            return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(),
                                                 [] (char x, char y) { return asciiLower (x) < asciiLower (y); });
        }
    };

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

    /** UTF-16 text (without its byte order mark) in UTF-8; lossy tells whether anything in it
        was no UTF-16 (a lone surrogate, an odd byte at the end) and read as U+FFFD. */
    std::string utf8FromUtf16 (const unsigned char* b, size_t n, bool bigEndian, bool& lossy)
    {
        std::string out;
        out.reserve (n / 2 * 3 / 2 + 3);
        lossy = n % 2 != 0;   // an odd byte at the end

        const auto unitAt = [b, bigEndian] (size_t i)
        {
            return bigEndian ? (char32_t) ((b[i] << 8) | b[i + 1]) : (char32_t) ((b[i + 1] << 8) | b[i]);
        };

        for (size_t i = 0; i + 1 < n; i += 2)
        {
            auto c = unitAt (i);

            if (c >= 0xd800 && c <= 0xdbff && i + 3 < n && unitAt (i + 2) >= 0xdc00 && unitAt (i + 2) <= 0xdfff)
            {
                c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
                i += 2;
            }
            else if (c >= 0xd800 && c <= 0xdfff)
            {
                c = 0xfffd;
                lossy = true;
            }

            appendUtf8 (out, c);
        }

        if (n % 2 != 0)
            out += replacementCharacter;

        return out;
    }
}

//==============================================================================
StoreText StoreText::parse (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes == 0)
        return {};   // no file yet, or an empty one: no values

    // A store an editor saved as UTF-16 (it starts with the byte order mark) reads as the same
    // text in UTF-8; what is no UTF-16 in it reads as U+FFFD and makes it damaged. Where it reads
    // as no store at all, the mark was damage to a UTF-8 file (its "<?" turned into it): the
    // file's bytes are read as damaged UTF-8 then.
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    if (numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        bool lossy = false;
        const auto utf8 = utf8FromUtf16 (bytes + 2, numBytes - 2, bytes[0] == 0xfe, lossy);
        auto result = parse (utf8.data(), utf8.size());

        if (result.entries.empty())
            return recover (text, numBytes);

        result.damaged = result.damaged || lossy;
        return result;
    }

    // The parser reads the document element and nothing after it, so the element is checked and
    // parsed on its own, and its values are read as the parser reads them (only the names the
    // store itself uses reach it: see parseWithOnlyNames). What follows it may only be blanks,
    // comments and instructions that the checks let through; anything else there (a hand edit,
    // values added after the end tag, or after an end tag of another element, which ends the
    // document element too) would be lost unseen and dropped by the next save: the file is then
    // damaged, and that part alone is recovered, its values counting after the element's.
    const auto documentEnd = documentElementEnd (text, numBytes);

    if (documentEnd <= numBytes && documentEnd < (size_t) INT_MAX && isSafeXmlText (text, documentEnd))
    {
        if (auto xml = parseWithOnlyNames (text, documentEnd, { valueTag }, { nameAttribute, valueAttribute }))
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

                const auto* tail = text + documentEnd;
                const auto tailBytes = numBytes - documentEnd;

                if (skipBlanksCommentsAndInstructions (std::string_view (tail, tailBytes), 0) != tailBytes
                     || ! isSafeXmlText (tail, tailBytes))
                {
                    result.damaged = true;

                    for (auto& [name, value] : recover (tail, tailBytes).getValues())
                        result.set (name, value);
                }

                return result;
            }
        }
    }

    return recover (text, numBytes);
}

StoreText StoreText::recover (const char* text, size_t numBytes)
{
    // Every <VALUE ...> or <VALUE .../> element whose name and val attributes are whole, where a
    // careful reader would find one: not inside a comment, a CDATA section, a processing
    // instruction or a declaration (DOCTYPE), and not inside an element (other than the document
    // element) that its end tag closes. An element never closed is taken for damage and encloses
    // nothing; VALUE elements at the top, in a file whose document element is lost, are read.
    // So is an opener that nothing after it closes (a declaration whose "?>" was lost, say): it
    // is damage where it stands, and reading goes on right after it.
    //
    // Names are compared as the reader of a whole file compares them: tag names ignoring case
    // (end tags too), attribute names as they stand (the first "name" and "val" count).
    //
    // A value never holds a raw "<" (the store writes it as &lt;), so a tag that runs into a "<"
    // has lost a closing quote, and the next tag starts there.
    StoreText result;
    result.damaged = true;

    const std::string_view s (text, numBytes);

    struct Element
    {
        std::string_view tag;
        size_t parent;        // npos at the top
        bool encloses;        // any element but the document element
        bool closed = false;  // by its end tag
    };

    struct Found
    {
        size_t element;       // the innermost element open around it, or npos
        std::string_view name, value;
    };

    std::vector<Element> elements;
    std::vector<size_t> open;                                             // the elements open, outermost first
    std::map<std::string_view, std::vector<size_t>, TagOrder> openByName; // their places in open, by tag
    std::vector<Found> found;

    const auto top = [&open] { return open.empty() ? std::string_view::npos : open.back(); };

    // Reading only goes forward: once a search for a closer finds none after some point, there
    // is none after any later one either. So each closer is looked for to the end of the text
    // once at most, however many openers nothing closes.
    struct Closer
    {
        std::string_view text;
        size_t noneFrom = std::string_view::npos;
    };

    Closer commentEnd { "-->" }, cdataEnd { "]]>" }, instructionEnd { "?>" }, declarationEnd { ">" };

    size_t pos = 0;

    // Past the opener of this length at pos and what it holds, to its closer; only past the
    // opener when nothing closes it.
    const auto skipOpened = [&s, &pos] (size_t openerLength, Closer& close)
    {
        const auto from = pos + openerLength;
        const auto end = from < close.noneFrom ? s.find (close.text, from) : std::string_view::npos;

        if (end != std::string_view::npos)
            return end + close.text.size();

        close.noneFrom = std::min (close.noneFrom, from);
        return from;
    };

    bool documentTypeLeftOpen = false;

    while ((pos = s.find ('<', pos)) != std::string_view::npos)
    {
        if (s.compare (pos, 4, "<!--") == 0)            { pos = skipOpened (4, commentEnd); continue; }
        if (s.compare (pos, 9, "<![CDATA[") == 0)       { pos = skipOpened (9, cdataEnd); continue; }
        if (s.compare (pos, 2, "<?") == 0)              { pos = skipOpened (2, instructionEnd); continue; }

        if (s.compare (pos, 9, "<!DOCTYPE") == 0 && ! documentTypeLeftOpen)
        {
            // With the declarations inside it, as the parser skips it. One that is never closed
            // counted to the end of the text: a later one then reads as another declaration, to
            // its first ">", and is not counted to the end again (a file has one document type).
            size_t depth = 0, k = pos;

            for (; k < s.size(); ++k)
            {
                if (s[k] == '<')
                    ++depth;
                else if (s[k] == '>' && --depth == 0)
                    break;
            }

            documentTypeLeftOpen = k == s.size();
            pos = documentTypeLeftOpen ? pos + 9 : k + 1;
            continue;
        }

        if (s.compare (pos, 2, "<!") == 0)   { pos = skipOpened (2, declarationEnd); continue; }   // another declaration

        const bool endTag = s.compare (pos, 2, "</") == 0;
        auto k = pos + (endTag ? 2 : 1);
        const auto tagStart = k;

        while (k < s.size() && isNameChar (s[k]))
            ++k;

        const auto tag = s.substr (tagStart, k - tagStart);

        if (tag.empty() || k >= s.size() || ! (isBlank (s[k]) || s[k] == '/' || s[k] == '>'))
        {
            ++pos;
            continue;
        }

        if (endTag)
        {
            while (k < s.size() && isBlank (s[k]))
                ++k;

            if (k >= s.size() || s[k] != '>')
            {
                pos = k;
                continue;
            }

            // Closes the innermost open element of its tag, and leaves those inside it unclosed.
            const auto named = openByName.find (tag);

            if (named != openByName.end() && ! named->second.empty())
            {
                const auto place = named->second.back();

                for (auto i = open.size(); i-- > place;)
                {
                    auto& e = elements[open[i]];
                    e.closed = i == place;
                    openByName[e.tag].pop_back();
                }

                open.resize (place);
            }

            pos = k + 1;
            continue;
        }

        std::optional<std::string_view> name, value;
        bool whole = false;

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
                name = s.substr (k, end - k);
            else if (attribute == valueAttribute && ! value)
                value = s.substr (k, end - k);

            k = end + 1;
        }

        if (! whole)
        {
            pos = k;   // at the "<" that cut it short, or at the end
            continue;
        }

        if (namesMatchIgnoringCase (tag, valueTag) && name && value)
            found.push_back ({ top(), *name, *value });

        if (s[k] == '>')
        {
            elements.push_back ({ tag, top(), ! (open.empty() && namesMatchIgnoringCase (tag, fileTag)) });
            openByName[tag].push_back (open.size());
            open.push_back (elements.size() - 1);
            pos = k + 1;
        }
        else
        {
            pos = k + 2;
        }
    }

    // An element inside one that is enclosed is enclosed too; parents come first.
    std::vector<bool> enclosed (elements.size(), false);

    for (size_t i = 0; i < elements.size(); ++i)
        enclosed[i] = (elements[i].encloses && elements[i].closed)
                   || (elements[i].parent != std::string_view::npos && enclosed[elements[i].parent]);

    for (auto& f : found)
        if (f.element == std::string_view::npos || ! enclosed[f.element])
            result.set (repairedText (f.name), repairedText (f.value));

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
