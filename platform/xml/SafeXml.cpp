#include "SafeXml.h"

#include <juce_core/juce_core.h>

#include <cctype>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace tarn::platform
{

namespace
{
    /** Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF, no
        sequence cut short. The framework's decoder trusts its input and can be led out of its
        buffer by anything less. */
    bool isStrictUtf8 (const unsigned char* s, size_t n) noexcept
    {
        for (size_t i = 0; i < n;)
        {
            const auto length = strictUtf8Length (s + i, n - i);

            if (length == 0)
                return false;

            i += length;
        }

        return true;
    }

    /** Blanks the parser skips in any locale (it may skip more; never fewer). */
    bool isBlank (char c) noexcept         { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

    /** The character the entity at the start of the text stands for, as the parser reads it
        (the five XML entities in any letter case, decimal and hexadecimal character references
        closed by ";"; a code that is no character gives U+FFFD), and the entity's length; a
        length of 0 when the text starts with no such entity. */
    std::pair<char32_t, size_t> entityAt (std::string_view s) noexcept
    {
        const auto startsWithIgnoringCase = [s] (std::string_view word)
        {
            if (s.size() < word.size())
                return false;

            for (size_t i = 0; i < word.size(); ++i)
                if (asciiLower (s[i]) != word[i])
                    return false;

            return true;
        };

        if (s.size() < 4 || s[0] != '&')
            return { 0, 0 };

        if (s[1] != '#')
        {
            const std::pair<std::string_view, char32_t> named[] = { { "&amp;", '&' }, { "&quot;", '"' }, { "&apos;", '\'' },
                                                                    { "&lt;", '<' }, { "&gt;", '>' } };

            for (auto& [word, c] : named)
                if (startsWithIgnoringCase (word))
                    return { c, word.size() };

            return { 0, 0 };
        }

        const bool hex = s[2] == 'x' || s[2] == 'X';
        const size_t maxDigits = hex ? 8 : 12;
        size_t k = hex ? 3 : 2;
        const auto firstDigit = k;
        std::uint64_t code = 0;

        for (; k < s.size() && k - firstDigit < maxDigits; ++k)
        {
            const auto c = s[k];
            int d = -1;

            if (c >= '0' && c <= '9')                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')    d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')    d = c - 'A' + 10;

            if (d < 0)
                break;

            code = code * (hex ? 16 : 10) + (std::uint64_t) d;
        }

        if (k == firstDigit || k >= s.size() || s[k] != ';')
            return { 0, 0 };

        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            code = 0xfffd;

        return { (char32_t) code, k + 1 };
    }

    /** Every "&" starts one of the five XML entities (in any letter case, as the parser
        compares them) or a character reference closed by ";". The parser steps past the end of
        the text on a hexadecimal reference cut off by it, and reads other named entities as
        markup to parse again, which has led it out of bounds too. No chunk of ours holds any. */
    bool entitiesAreSafe (std::string_view text) noexcept
    {
        for (size_t i = text.find ('&'); i != std::string_view::npos; i = text.find ('&', i + 1))
            if (entityAt (text.substr (i)).second == 0)
                return false;

        return true;
    }

    /** Inside an element, the parser skips a processing instruction, finds text, steps back to
        before the instruction to read the text, stops at the instruction, and so on for ever.
        Comments alone are fine (the text reader skips them itself), and so are instructions in
        the prolog, before anything else.

        Asks, for every "<?" past the prolog, where skipping blanks, instructions and comments
        from it ends, and whether text starts there. Each "<?" or "<!--" ends at the first close
        after it, and where a skip from it ends depends only on what follows, so the answers are
        worked out once each, from the end of the text back to its start, in one pass: asking
        again from every "<?" made a text of many instructions take time in the square of its
        length. */
    bool processingInstructionBeforeText (std::string_view text) noexcept
    {
        const auto n = text.size();
        const auto prologEnd = skipBlanksCommentsAndInstructions (text, 0);

        if (text.find ("<?", prologEnd) == std::string_view::npos)
            return false;

        // landsOnText[p]: a skip from the "<?" or "<!--" at p ends on text.
        std::vector<bool> landsOnText;

        try
        {
            landsOnText.assign (n, false);
        }
        catch (...)
        {
            return true;   // no memory to check it: taken as damaged
        }

        const auto startsWith = [text] (size_t k, std::string_view word)
        {
            return text.compare (k, word.size(), word) == 0;
        };

        // The first "?>" and "-->" at or after p + 2, as p walks back.
        size_t nextInstructionEnd[3] = { std::string_view::npos, std::string_view::npos, std::string_view::npos };
        size_t nextCommentEnd[3]     = { std::string_view::npos, std::string_view::npos, std::string_view::npos };

        for (size_t p = n; p-- > 0;)
        {
            // Shift: index 0 is "at or after p", 1 "at or after p + 1", 2 "at or after p + 2".
            nextInstructionEnd[2] = nextInstructionEnd[1];
            nextInstructionEnd[1] = nextInstructionEnd[0];
            nextCommentEnd[2] = nextCommentEnd[1];
            nextCommentEnd[1] = nextCommentEnd[0];

            if (startsWith (p, "?>"))
                nextInstructionEnd[0] = p;

            if (startsWith (p, "-->"))
                nextCommentEnd[0] = p;

            const bool instruction = startsWith (p, "<?");

            if (! instruction && ! startsWith (p, "<!--"))
                continue;

            const auto end = instruction ? nextInstructionEnd[2] : nextCommentEnd[2];

            if (end == std::string_view::npos)
                continue;   // runs to the end of the text: no text follows

            auto k = end + (instruction ? 2 : 3);

            while (k < n && isBlank (text[k]))
                ++k;

            if (k >= n)
                continue;

            if (startsWith (k, "<?") || startsWith (k, "<!--"))
                landsOnText[p] = landsOnText[k];
            else
                landsOnText[p] = text[k] != '<';
        }

        for (size_t i = text.find ("<?", prologEnd); i != std::string_view::npos; i = text.find ("<?", i + 2))
            if (landsOnText[i])
                return true;

        return false;
    }

    //==============================================================================
    /** Follows the framework's parser through the text, step by step as it reads it, without
        recursion, to tell how deeply it would nest. The parser calls itself once per open
        element, so a few thousand nested elements overflow the stack of the thread that loads
        them. It keeps reading after many errors (an element that fails ends the one around it,
        and the one around that reads on), so only following it exactly tells the depth; that is
        what this does, for text that already passed the other checks (strict UTF-8, entities
        closed by ";").

        Where the parser asks whether a character is a blank or part of a name, a character
        outside ASCII (or an ASCII control character) gets a different answer in different
        locales; inside a tag that changes what follows, so such text is refused there. In
        element content it changes nothing: skipped as a blank or read as text, the next tag
        is the same.
    */
    class ParserWalk
    {
    public:
        /** Told of every element's tag name and every attribute, in text order. An attribute's
            value runs from valueStart to valueEnd: to its closing quote, or when it is not
            closed (the parser then reads on to the end of the text), to the end of the text. */
        struct Recorder
        {
            virtual ~Recorder() = default;
            virtual void tagName (size_t start, size_t end) = 0;
            virtual void attribute (size_t nameStart, size_t nameEnd, size_t valueStart, size_t valueEnd, bool closed) = 0;
        };

        explicit ParserWalk (std::string_view t, Recorder* r = nullptr) noexcept : text (t), recorder (r) {}

        /** The deepest nesting the parser reaches (stopping once it passes stopAbove), or -1
            when the parser would never finish or would read the text differently in another
            locale. */
        int deepest (int stopAbove) noexcept
        {
            if (! skipBlanks (true))
                return -1;

            // The parser's header and document type (both skipped, no elements).
            if (text.substr (pos, 5) == "<?xml")
            {
                const auto end = text.find ("?>", pos);

                if (end == std::string_view::npos)
                    return 0;   // "malformed header": nothing is parsed

                pos = end + 2;

                if (! skipBlanks (true))
                    return -1;
            }

            if (text.substr (pos, 9) == "<!DOCTYPE")
            {
                pos += 9;

                for (int n = 1; n > 0;)
                {
                    const auto c = readNextChar();

                    if (outOfData)
                        return 0;   // "malformed DTD": nothing is parsed

                    if (c == '<')       ++n;
                    else if (c == '>')  --n;
                }
            }

            const auto start = startElement();

            if (start == Start::unsafe)
                return -1;

            if (start != Start::open)
            {
                if (start == Start::closed)
                    documentEnd = pos;

                return 0;
            }

            // Each open element reads its content until it closes: one step at a time here,
            // with the depth in a counter instead of on the stack.
            int result = 1, depth = 1;

            while (depth > 0)
            {
                result = std::max (result, depth);

                if (result > stopAbove)
                    break;

                switch (contentStep())
                {
                    case Step::next:    break;
                    case Step::close:   --depth; break;
                    case Step::open:    ++depth; break;
                    case Step::unsafe:  return -1;
                }
            }

            if (depth == 0)
                documentEnd = pos;

            return result;
        }

        /** Where the parser stopped reading the document element, once deepest() followed it to
            its end; npos before, or when it found none or stopped counting first. */
        size_t endOfDocumentElement() const noexcept     { return documentEnd; }

    private:
        enum class Start { none, closed, open, unsafe };
        enum class Step { next, close, open, unsafe };

        std::string_view text;
        Recorder* recorder = nullptr;
        size_t pos = 0;
        size_t documentEnd = std::string_view::npos;
        bool outOfData = false;   // once set, the parser never clears it

        char at (size_t k) const noexcept     { return k < text.size() ? text[k] : 0; }
        char current() const noexcept         { return at (pos); }

        static bool isAsciiBlank (char c) noexcept     { return c == ' ' || (c >= 9 && c <= 13); }

        /** Blank in some locales and not in others, or a letter in some and not in others. */
        static bool dependsOnLocale (char c) noexcept
        {
            const auto u = (unsigned char) c;
            return u >= 0x80 || u == 0x7f || (u < 32 && ! isAsciiBlank (c) && u != 0);
        }

        char readNextChar() noexcept
        {
            const auto c = current();

            if (c == 0)
                outOfData = true;
            else
                ++pos;

            return c;
        }

        /** The parser's skipping of blanks, comments and processing instructions. In a tag
            (strict) a character whose class depends on the locale makes the text unsafe. */
        bool skipBlanks (bool strict) noexcept
        {
            for (;;)
            {
                while (isAsciiBlank (current()))
                    ++pos;

                if (pos >= text.size())
                {
                    outOfData = true;
                    return true;
                }

                if (strict && dependsOnLocale (current()))
                    return false;

                if (current() == '<')
                {
                    const char* close = nullptr;
                    size_t skip = 0;

                    if (at (pos + 1) == '!' && at (pos + 2) == '-' && at (pos + 3) == '-')
                        close = "-->", skip = 4;
                    else if (at (pos + 1) == '?')
                        close = "?>", skip = 2;

                    if (close != nullptr)
                    {
                        pos += skip;
                        const auto end = text.find (close, pos);

                        if (end == std::string_view::npos)
                        {
                            outOfData = true;
                            return true;
                        }

                        pos = end + std::strlen (close);
                        continue;
                    }
                }

                return true;
            }
        }

        /** The end of the name starting at pos; nothing when the name runs into a character
            that is a letter in some locales. */
        std::optional<size_t> endOfName() const noexcept
        {
            auto k = pos;

            while (isNameChar (at (k)))
                ++k;

            if ((unsigned char) at (k) >= 0x80)
                return std::nullopt;

            return k;
        }

        /** Past an entity: the other checks made sure every "&" starts one that ends at ";". */
        bool skipEntity() noexcept
        {
            const auto end = text.find (';', pos);

            if (end == std::string_view::npos)
                return false;

            pos = end + 1;
            return true;
        }

        /** An attribute value, from its opening quote. */
        bool readQuotedValue() noexcept
        {
            const auto quote = readNextChar();

            while (! outOfData)
            {
                const auto c = readNextChar();

                if (c == quote)
                    break;

                // The parser steps back over the character; at the end of the text, where it
                // did not step forward, it lands on the last character.
                if (pos > 0)
                    --pos;

                if (c == '&')
                {
                    if (! skipEntity())
                        return false;
                }
                else
                {
                    for (;;)
                    {
                        const auto ch = current();

                        if (ch == quote)  { ++pos; return true; }
                        if (ch == '&')    break;
                        if (ch == 0)      { outOfData = true; break; }

                        ++pos;
                    }
                }
            }

            return true;
        }

        /** An element's start tag, as the parser reads it: nothing (no element), closed (empty
            or ended by an error), or open (its content follows). */
        Start startElement() noexcept
        {
            if (! skipBlanks (true))
                return Start::unsafe;

            if (outOfData || current() != '<')
                return Start::none;

            ++pos;
            auto nameEnd = endOfName();

            if (! nameEnd)
                return Start::unsafe;

            if (*nameEnd == pos)
            {
                if (! skipBlanks (true))
                    return Start::unsafe;

                nameEnd = endOfName();

                if (! nameEnd)
                    return Start::unsafe;

                if (*nameEnd == pos)
                    return Start::none;   // "tag name missing"
            }

            if (recorder != nullptr)
                recorder->tagName (pos, *nameEnd);

            pos = *nameEnd;

            for (;;)
            {
                if (! skipBlanks (true))
                    return Start::unsafe;

                const auto c = current();

                if (c == '/' && at (pos + 1) == '>')
                {
                    pos += 2;
                    return Start::closed;
                }

                if (c == '>')
                {
                    ++pos;
                    return Start::open;
                }

                if (dependsOnLocale (c))
                    return Start::unsafe;

                if (! isNameChar (c))
                    return Start::closed;   // an illegal character ends the element

                const auto attributeStart = pos;
                const auto attributeEnd = endOfName();

                if (! attributeEnd)
                    return Start::unsafe;

                pos = *attributeEnd;

                if (! skipBlanks (true))
                    return Start::unsafe;

                if (readNextChar() != '=')
                    return Start::closed;   // "expected '='"

                if (! skipBlanks (true))
                    return Start::unsafe;

                if (current() != '"' && current() != '\'')
                    return Start::closed;

                const auto valueStart = pos + 1;

                if (! readQuotedValue())
                    return Start::unsafe;

                if (recorder != nullptr)
                    recorder->attribute (attributeStart, *attributeEnd, valueStart,
                                         outOfData ? text.size() : pos - 1, ! outOfData);
            }
        }

        /** One turn of the parser's loop over an open element's content. */
        Step contentStep() noexcept
        {
            const auto before = pos;

            skipBlanks (false);

            if (outOfData)
                return Step::close;

            if (current() == '<')
            {
                if (at (pos + 1) == '/')
                {
                    const auto end = text.find ('>', pos);

                    if (end != std::string_view::npos)
                        pos = end + 1;

                    return Step::close;
                }

                if (text.substr (pos + 1, 8) == "![CDATA[")
                {
                    pos += 9;
                    const auto end = text.find ("]]>", pos);

                    if (end == std::string_view::npos)
                    {
                        pos = text.size();
                        outOfData = true;
                    }
                    else
                    {
                        pos = end + 3;
                    }

                    return Step::next;
                }

                switch (startElement())
                {
                    case Start::none:    return Step::close;
                    case Start::closed:  return Step::next;
                    case Start::open:    return Step::open;
                    case Start::unsafe:  return Step::unsafe;
                }
            }

            // Text, read again from before the blanks.
            pos = before;

            for (;;)
            {
                const auto c = current();

                if (c == '<')
                {
                    if (at (pos + 1) == '!' && at (pos + 2) == '-' && at (pos + 3) == '-')
                    {
                        pos += 4;
                        const auto end = text.find ("-->", pos);

                        if (end == std::string_view::npos)
                        {
                            outOfData = true;
                            return Step::close;
                        }

                        pos = end + 3;
                        continue;
                    }

                    break;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return Step::close;
                }

                if (c == '&')
                {
                    if (! skipEntity())
                        return Step::unsafe;

                    continue;
                }

                while (current() != '<' && current() != '&' && current() != 0)
                    ++pos;
            }

            // Text that ends at once, at a processing instruction the blanks skipped: the
            // parser would come back here for ever.
            return pos == before ? Step::unsafe : Step::next;
        }
    };
}

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

char asciiLower (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

bool namesMatchIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return asciiLower (x) == asciiLower (y); });
}

size_t skipBlanksCommentsAndInstructions (std::string_view text, size_t k) noexcept
{
    for (;;)
    {
        while (k < text.size() && isBlank (text[k]))
            ++k;

        if (k >= text.size())
            return text.size();

        const bool comment = text.compare (k, 4, "<!--") == 0;

        if (! comment && text.compare (k, 2, "<?") != 0)
            return k;

        const std::string_view close = comment ? "-->" : "?>";
        const auto end = text.find (close, k + (comment ? 4 : 2));

        if (end == std::string_view::npos)
            return std::string_view::npos;

        k = end + close.size();
    }
}

size_t strictUtf8Length (const unsigned char* s, size_t n) noexcept
{
    if (n == 0)
        return 0;

    const auto c = s[0];

    if (c < 0x80)
        return 1;

    size_t extra = 0;
    unsigned char lo = 0x80, hi = 0xbf;

    if (c >= 0xc2 && c <= 0xdf)      extra = 1;
    else if (c == 0xe0)              { extra = 2; lo = 0xa0; }
    else if (c >= 0xe1 && c <= 0xec) extra = 2;
    else if (c == 0xed)              { extra = 2; hi = 0x9f; }
    else if (c >= 0xee && c <= 0xef) extra = 2;
    else if (c == 0xf0)              { extra = 3; lo = 0x90; }
    else if (c >= 0xf1 && c <= 0xf3) extra = 3;
    else if (c == 0xf4)              { extra = 3; hi = 0x8f; }
    else return 0;

    if (extra >= n)
        return 0;

    if (s[1] < lo || s[1] > hi)
        return 0;

    for (size_t k = 2; k <= extra; ++k)
        if (s[k] < 0x80 || s[k] > 0xbf)
            return 0;

    return extra + 1;
}

bool isSafeXmlText (const char* text, size_t n) noexcept
{
    return text != nullptr
        && std::memchr (text, 0, n) == nullptr
        && isStrictUtf8 (reinterpret_cast<const unsigned char*> (text), n)
        && entitiesAreSafe (std::string_view (text, n))
        && ! processingInstructionBeforeText (std::string_view (text, n))
        && xmlNestingDepth (text, n, maxNestingDepth) <= maxNestingDepth;
}

namespace
{
    /** The text the parser gets, and the values of entities taken out of it: for each, which
        attribute of the text it belongs to (counting in reading order) and its value decoded, in
        UTF-8. The value of each such attribute in the text is its index among these. */
    struct NamesOnlyText
    {
        std::string text;
        std::vector<std::pair<size_t, std::string>> values;
    };

    /** The value as the parser reads it. Meant for text whose every "&" starts an entity. */
    std::string decodedValue (std::string_view raw)
    {
        std::string out;
        out.reserve (raw.size());

        for (size_t i = 0; i < raw.size();)
        {
            const auto amp = std::min (raw.find ('&', i), raw.size());
            out.append (raw.substr (i, amp - i));
            i = amp;

            if (i < raw.size())
            {
                const auto length = appendEntityAt (out, raw.substr (i));

                if (length == 0)
                    out += raw[i++];
                else
                    i += length;
            }
        }

        return out;
    }

    std::optional<NamesOnlyText> withOnlyNames (const char* text, size_t n,
                                                const std::vector<const char*>& tagsKept,
                                                const std::vector<const char*>& attributesKept)
    {
        const auto equalsIgnoringCase = [] (std::string_view a, const char* b) { return namesMatchIgnoringCase (a, b); };

        struct Edits : ParserWalk::Recorder
        {
            Edits (std::string_view t, const std::vector<const char*>& tags, const std::vector<const char*>& attributes,
                   decltype (equalsIgnoringCase)& eq)
                : text (t), tagsKept (tags), attributesKept (attributes), equals (eq) {}

            enum class Kind { remove, rename, value };
            struct Edit { size_t start, end; Kind kind; size_t index; };

            std::string_view text;
            const std::vector<const char*>& tagsKept;
            const std::vector<const char*>& attributesKept;
            decltype (equalsIgnoringCase)& equals;
            std::vector<Edit> edits;
            std::vector<std::pair<size_t, std::string>> values;
            std::vector<std::string_view> keptHere;   // the attribute names kept in this element
            size_t attributesLeft = 0;                // attributes the parser will read
            bool seenRoot = false, inOrder = true;

            void add (size_t start, size_t end, Kind kind, size_t index = 0)
            {
                if (! edits.empty() && start < edits.back().end)
                    inOrder = false;

                edits.push_back ({ start, end, kind, index });
            }

            void tagName (size_t start, size_t end) override
            {
                keptHere.clear();

                if (! seenRoot)
                {
                    seenRoot = true;   // the document element keeps its name: the reader checks it
                    return;
                }

                const auto name = text.substr (start, end - start);

                for (auto* kept : tagsKept)
                    if (equals (name, kept))
                        return;

                if (name != "x")
                    add (start, end, Kind::rename);
            }

            void attribute (size_t nameStart, size_t nameEnd, size_t valueStart, size_t valueEnd, bool closed) override
            {
                const auto name = text.substr (nameStart, nameEnd - nameStart);
                bool wanted = false;

                for (auto* kept : attributesKept)
                    wanted = wanted || equals (name, kept);

                // A later attribute of the same name is never read: the first one counts. One
                // whose value is not closed stays: the parser fails on it, as it should.
                if (closed && ! (wanted && std::find (keptHere.begin(), keptHere.end(), name) == keptHere.end()))
                {
                    add (nameStart, valueEnd + 1, Kind::remove);
                    return;
                }

                keptHere.push_back (name);
                const auto value = text.substr (valueStart, valueEnd - valueStart);

                if (value.find ('&') != std::string_view::npos)
                {
                    add (valueStart, valueEnd, Kind::value, values.size());
                    values.emplace_back (attributesLeft, decodedValue (value));
                }

                ++attributesLeft;
            }
        };

        const std::string_view view (text, n);

        try
        {
            Edits edits (view, tagsKept, attributesKept, equalsIgnoringCase);
            ParserWalk walk (view, &edits);
            walk.deepest (maxNestingDepth);

            if (! edits.inOrder)
                return std::nullopt;

            NamesOnlyText result;
            auto& out = result.text;
            out.reserve (n);
            size_t from = 0;

            for (auto& e : edits.edits)
            {
                out.append (view.substr (from, e.start - from));

                if (e.kind == Edits::Kind::rename)
                    out += 'x';
                else if (e.kind == Edits::Kind::value)
                    out += std::to_string (e.index);

                from = e.end;
            }

            out.append (view.substr (from));
            result.values = std::move (edits.values);
            return result;
        }
        catch (...)
        {
            return std::nullopt;
        }
    }

    /** Puts the decoded values back in place of their indices, walking the elements in the order
        the parser read them; false when an attribute does not hold the index it should. */
    bool putValuesBack (juce::XmlElement& e, std::vector<std::pair<size_t, std::string>>& values,
                        size_t& attribute, size_t& next)
    {
        if (e.isTextElement())
            return true;   // its text is held as an attribute, which the text never had

        for (int i = 0; next < values.size() && i < e.getNumAttributes(); ++i, ++attribute)
        {
            if (values[next].first != attribute)
                continue;

            if (e.getAttributeValue (i) != juce::String (next))
                return false;

            auto& value = values[next++].second;
            e.setAttribute (juce::Identifier (e.getAttributeName (i)), juce::String::fromUTF8 (value.data(), (int) value.size()));
            std::string().swap (value);
        }

        for (auto* child = e.getFirstChildElement(); child != nullptr && next < values.size(); child = child->getNextElement())
            if (! putValuesBack (*child, values, attribute, next))
                return false;

        return true;
    }
}

std::unique_ptr<juce::XmlElement> parseWithOnlyNames (const char* text, size_t n,
                                                      const std::vector<const char*>& tagsKept,
                                                      const std::vector<const char*>& attributesKept)
{
    auto kept = withOnlyNames (text, n, tagsKept, attributesKept);

    if (! kept || kept->text.size() >= (size_t) std::numeric_limits<int>::max())
        return nullptr;

    std::unique_ptr<juce::XmlElement> xml;

    {
        const auto parsed = juce::String::fromUTF8 (kept->text.data(), (int) kept->text.size());
        std::string().swap (kept->text);   // only the parser's copy is left
        xml = juce::parseXML (parsed);
    }

    size_t attribute = 0, next = 0;

    if (xml != nullptr && ! kept->values.empty()
         && ! (putValuesBack (*xml, kept->values, attribute, next) && next == kept->values.size()))
        return nullptr;

    return xml;
}

void appendUtf8 (std::string& out, char32_t c)
{
    char bytes[8] = {};
    juce::CharPointer_UTF8 (bytes).write ((juce::juce_wchar) c);
    out.append (bytes, juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c));
}

size_t appendEntityAt (std::string& out, std::string_view s)
{
    const auto [c, length] = entityAt (s);

    if (length > 0)
        appendUtf8 (out, c);

    return length;
}

size_t documentElementEnd (const char* text, size_t n) noexcept
{
    if (text == nullptr)
        return std::string_view::npos;

    ParserWalk walk (std::string_view (text, n));
    walk.deepest (maxNestingDepth);
    return walk.endOfDocumentElement();
}

int xmlNestingDepth (const char* text, size_t n, int stopAbove) noexcept
{
    if (text == nullptr)
        return 0;

    const auto depth = ParserWalk (std::string_view (text, n)).deepest (stopAbove);
    return depth < 0 ? std::numeric_limits<int>::max() : depth;
}

} // namespace tarn::platform
