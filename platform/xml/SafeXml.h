#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace juce { class XmlElement; }

namespace tarn::platform
{

/** The deepest nesting that isSafeXmlText lets through: open elements (not empty ones such as
    <a/>) inside one another, the outermost counting 1. */
constexpr int maxNestingDepth = 8;

/** Whether a text can be handed to the framework's XML parser without harm. Version 7.0.5 of the
    parser trusts its input: it reads past the end of text that is not valid UTF-8 or that ends
    inside a hexadecimal character reference or that names entities of its own, and it never returns from an element in which a
    processing instruction is followed by text. Neither the meters' state chunks nor the settings
    store contain any of these, so such text is taken as damaged; everything else is left to the
    parser.

    The parser also calls itself once for every element opened inside another, so deep nesting
    overflows the stack of the thread that reads it (the chunks and the store need two levels).

    Checks: strict UTF-8 (RFC 3629) without zero bytes; every "&" one of the five XML entities or
    a character reference closed by ";"; no processing instruction past the prolog that is
    followed (past blanks, comments and other instructions) by anything but an element; elements
    nested no deeper than maxNestingDepth, as the parser reads them; and inside tags, no
    character that the parser takes for a blank or a letter in some locales only.
*/
bool isSafeXmlText (const char* text, size_t numBytes) noexcept;

/** The length in bytes of the strict UTF-8 sequence (RFC 3629) that starts the text, or 0 when
    it starts with none (an overlong form, a surrogate, a code above U+10FFFF, a sequence cut
    short, a stray byte, or no text at all). */
size_t strictUtf8Length (const unsigned char* text, size_t numBytes) noexcept;

/** The characters the parser takes as part of a name, whatever the locale. */
bool isNameChar (char c) noexcept;

/** The letter in lower case, for ASCII letters; any other character as it is. */
char asciiLower (char c) noexcept;

/** Whether two names are equal ignoring the case of ASCII letters, as the parser's element
    compares tag names. */
bool namesMatchIgnoringCase (std::string_view a, std::string_view b) noexcept;

/** Past the blanks, comments and processing instructions from k on, as the parser skips them:
    where something else starts (the text's size at its end), or std::string_view::npos when a
    comment or instruction there is never closed. */
size_t skipBlanksCommentsAndInstructions (std::string_view text, size_t k) noexcept;

/** How deeply the framework's parser nests elements when it reads the text: 0 when it finds no
    open element, and INT_MAX when it would never finish or would read the text differently in
    another locale. It stops counting once the depth passes stopAbove. Meant for text that is
    strict UTF-8 without zero bytes and whose entities all end at ";" (the other checks of
    isSafeXmlText). */
int xmlNestingDepth (const char* text, size_t numBytes, int stopAbove) noexcept;

/** Parses text that isSafeXmlText lets through as the framework's parser reads it, with the
    names it never needs to see taken out first, and gives the document element (or nothing when
    the parser refuses the text, or when the text cannot be rewritten for want of memory).

    Every attribute whose name is none of attributesKept (compared ignoring case), or that repeats
    an attribute of the same element, is removed, and every element but the outermost whose tag
    is none of tagsKept is renamed "x". The parser keeps every tag and attribute name it reads in
    one sorted table for the whole process, where each new name that sorts first moves all the
    others: a text of many different names took time in the square of their number.

    The values of the attributes kept are decoded here, in one pass, and put back once the parser
    is done: the parser appends each entity of a value to what it read before and measures that
    again, which made a value of many entities take time in the square of its length. They read
    as the parser reads them, except that a character reference to a code that is no character
    (0, a surrogate, beyond U+10FFFF) reads as U+FFFD.

    The parser reads nothing after the document element, so what is there is neither in the
    element given nor ever checked (see documentElementEnd). */
std::unique_ptr<juce::XmlElement> parseWithOnlyNames (const char* text, size_t numBytes,
                                                      const std::vector<const char*>& tagsKept,
                                                      const std::vector<const char*>& attributesKept);

/** Where the framework's parser stops reading the text's document element: past its end tag (the
    parser ends an element at any end tag, whatever its name), or std::string_view::npos when it
    would find no element, never finish it, nest it deeper than maxNestingDepth or read it
    differently in another locale. Whatever the text holds after that place does not change it,
    so the part before it can be checked and parsed on its own. Takes any bytes; it follows the
    parser without handing it the text. */
size_t documentElementEnd (const char* text, size_t numBytes) noexcept;

/** Decodes the entity that starts the text as the framework's parser does (the five XML entities
    in any letter case, decimal and hexadecimal character references closed by ";"; a code that
    is no character gives U+FFFD), appends it to out in UTF-8 and returns its length in the text;
    returns 0, appending nothing, when the text starts with no such entity. */
size_t appendEntityAt (std::string& out, std::string_view text);

/** Appends the character to out in UTF-8. */
void appendUtf8 (std::string& out, char32_t c);

} // namespace tarn::platform
