#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace tarn::platform
{

//==============================================================================
/** The values of the settings store file, by name (names ignore case, as in the registry), in
    the order the file holds them.

    The file is the framework's properties XML:

        <?xml version="1.0" encoding="UTF-8"?>
        <PROPERTIES>
          <VALUE name="HKEY_CURRENT_USER\Software\..." val="sz:0.5"/>
        </PROPERTIES>

    A document element that the XML guard lets through and that parses as such a file is read
    as the parser reads it; with nothing after it but blanks, comments and processing
    instructions (the parser reads nothing there) the file is whole. Anything else after it makes
    the file damaged, and only that part is recovered (as below), its values counting after the
    element's. A file saved as UTF-16, with its byte order mark, reads as the same text in UTF-8
    (one that reads as no values in UTF-16 is damaged UTF-8, and read as that). A file whose
    document element does not parse is damaged: then every VALUE element that can still be told
    apart, where a reader would find one (not in a comment, CDATA section, processing
    instruction or declaration that is closed, nor inside another element than the document
    element that its end tag closes; tag names in any letter case, as in a whole file), is kept,
    with what is harmless repaired (a byte that is no UTF-8 reads as U+FFFD, an entity that is
    none of XML's own reads as its literal text), and only what is damaged beyond that is lost:
    an opener that nothing closes (a "<?" whose "?>" was lost) is damage where it stands, and
    what follows it is read.
    Reading and writing take time in proportion to the size of the file (times the logarithm of
    the number of values), whatever the file holds.
*/
class StoreText
{
public:
    StoreText() = default;

    /** The values the file's text holds. */
    static StoreText parse (const char* text, size_t numBytes);

    /** The file's text for these values. */
    juce::String toXml() const;

    /** Whether the text read was damaged (set aside before it is replaced). */
    bool wasDamaged() const noexcept                 { return damaged; }

    /** The stored value of a name, or nothing. */
    const juce::String* find (const juce::String& name) const;

    /** Sets a value; false when it already had this value. */
    bool set (const juce::String& name, const juce::String& value);

    /** Removes a value; false when there was none. */
    bool remove (const juce::String& name);

    /** The values, in file order, with the names as first stored. */
    std::vector<std::pair<juce::String, juce::String>> getValues() const;

private:
    struct Entry
    {
        juce::String name, value;
        bool present = true;
    };

    static std::string keyOf (const juce::String& name);
    static StoreText recover (const char* text, size_t numBytes);

    std::vector<Entry> entries;

    // Ordered, not hashed: the framework's string hash is a plain polynomial that a file can be
    // made of colliding names for, which took time in the square of their number. Keyed by the
    // lowered name's UTF-8 bytes, which compare at memcmp's speed (names share long prefixes).
    std::map<std::string, size_t> byName;
    bool damaged = false;
};

} // namespace tarn::platform
