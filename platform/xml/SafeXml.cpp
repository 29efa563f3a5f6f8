#include "SafeXml.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace tarn::platform
{

namespace
{
    /** Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF, no
        sequence cut short. The framework's decoder trusts its input and can be led out of its
        buffer by anything less. */
    bool isStrictUtf8 (const unsigned char* s, size_t n) noexcept
    {
        size_t i = 0;

        while (i < n)
        {
            const auto c = s[i];

            if (c < 0x80) { ++i; continue; }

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
            else return false;

            if (i + extra >= n)
                return false;

            if (s[i + 1] < lo || s[i + 1] > hi)
                return false;

            for (size_t k = 2; k <= extra; ++k)
                if (s[i + k] < 0x80 || s[i + k] > 0xbf)
                    return false;

            i += extra + 1;
        }

        return true;
    }

    bool isHexDigit (char c) noexcept      { return std::isxdigit ((unsigned char) c) != 0; }
    /** Blanks the parser skips in any locale (it may skip more; never fewer). */
    bool isBlank (char c) noexcept         { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

    /** Every "&" starts one of the five XML entities (in any letter case, as the parser
        compares them) or a character reference closed by ";". The parser steps past the end of
        the text on a hexadecimal reference cut off by it, and reads other named entities as
        markup to parse again, which has led it out of bounds too. No chunk of ours holds any. */
    bool entitiesAreSafe (std::string_view text) noexcept
    {
        const auto startsWithIgnoringCase = [] (std::string_view s, const char* word)
        {
            const auto n = std::strlen (word);

            if (s.size() < n)
                return false;

            for (size_t i = 0; i < n; ++i)
                if (std::tolower ((unsigned char) s[i]) != word[i])
                    return false;

            return true;
        };

        for (size_t i = text.find ('&'); i != std::string_view::npos; i = text.find ('&', i + 1))
        {
            const auto rest = text.substr (i + 1);
            bool ok = false;

            for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
                ok = ok || startsWithIgnoringCase (rest, name);

            if (! ok && rest.size() > 1 && rest[0] == '#')
            {
                const bool hex = rest[1] == 'x' || rest[1] == 'X';
                const size_t maxDigits = hex ? 8 : 12;
                size_t k = hex ? 2 : 1, digits = 0;

                while (k < rest.size() && digits <= maxDigits
                        && (hex ? isHexDigit (rest[k]) : std::isdigit ((unsigned char) rest[k]) != 0))
                {
                    ++k;
                    ++digits;
                }

                ok = digits >= 1 && digits <= maxDigits && k < rest.size() && rest[k] == ';';
            }

            if (! ok)
                return false;
        }

        return true;
    }

    /** Past blanks, processing instructions and comments, as the parser skips them between
        child elements. */
    size_t skipIgnorable (std::string_view text, size_t k) noexcept
    {
        for (;;)
        {
            while (k < text.size() && isBlank (text[k]))
                ++k;

            const auto rest = text.substr (k);
            const char* close = rest.substr (0, 2) == "<?" ? "?>" : (rest.substr (0, 4) == "<!--" ? "-->" : nullptr);

            if (close == nullptr)
                return k;

            const auto end = text.find (close, k + 2);

            if (end == std::string_view::npos)
                return text.size();

            k = end + std::strlen (close);
        }
    }

    /** Inside an element, the parser skips a processing instruction, finds text, steps back to
        before the instruction to read the text, stops at the instruction, and so on for ever.
        Comments alone are fine (the text reader skips them itself), and so are instructions in
        the prolog, before anything else. */
    bool processingInstructionBeforeText (std::string_view text) noexcept
    {
        const auto prologEnd = skipIgnorable (text, 0);

        for (size_t i = text.find ("<?", prologEnd); i != std::string_view::npos; i = text.find ("<?", i + 2))
        {
            const auto k = skipIgnorable (text, i);

            if (k < text.size() && text[k] != '<')
                return true;
        }

        return false;
    }
}

bool isSafeXmlText (const char* text, size_t n) noexcept
{
    return text != nullptr
        && std::memchr (text, 0, n) == nullptr
        && isStrictUtf8 (reinterpret_cast<const unsigned char*> (text), n)
        && entitiesAreSafe (std::string_view (text, n))
        && ! processingInstructionBeforeText (std::string_view (text, n));
}

} // namespace tarn::platform
