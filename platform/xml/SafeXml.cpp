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

    /** Every "&" starts one of the five XML entities or a character reference closed by ";". The
        framework's parser steps past the end of the text on an unclosed character reference, and
        no chunk of ours holds any other kind. */
    bool entitiesAreWellFormed (const char* s, size_t n) noexcept
    {
        const std::string_view text (s, n);

        for (size_t i = text.find ('&'); i != std::string_view::npos; i = text.find ('&', i + 1))
        {
            const auto rest = text.substr (i + 1);
            bool ok = false;

            for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
                ok = ok || rest.substr (0, std::strlen (name)) == name;

            if (! ok && rest.size() > 1 && rest[0] == '#')
            {
                const bool hex = rest[1] == 'x' || rest[1] == 'X';
                size_t k = hex ? 2 : 1, digits = 0;

                while (k < rest.size() && digits <= 8
                        && (hex ? std::isxdigit ((unsigned char) rest[k]) : std::isdigit ((unsigned char) rest[k])))
                {
                    ++k;
                    ++digits;
                }

                ok = digits >= 1 && digits <= 8 && k < rest.size() && rest[k] == ';';
            }

            if (! ok)
                return false;
        }

        return true;
    }

    /** The framework's XML parser never returns from an element whose content holds a processing
        instruction or a comment followed by text (it steps back over them and finds them again).
        No chunk of ours has either inside its element, so such text is malformed here. Works on
        the raw bytes: the markup characters are ASCII, which never occurs inside a multi-byte
        sequence. */
    bool parserWouldHang (const char* s, size_t n) noexcept
    {
        const std::string_view text (s, n);

        for (size_t i = 0; i + 1 < n; ++i)
        {
            const auto next = (unsigned char) s[i + 1];

            if (s[i] == '<' && (std::isalpha (next) || next == '_' || next == ':'))
            {
                const auto rest = text.substr (i);
                return rest.find ("<?") != std::string_view::npos || rest.find ("<!--") != std::string_view::npos;
            }
        }

        return false;
    }
}

bool isSafeXmlText (const char* text, size_t n) noexcept
{
    return text != nullptr
        && std::memchr (text, 0, n) == nullptr
        && isStrictUtf8 (reinterpret_cast<const unsigned char*> (text), n)
        && entitiesAreWellFormed (text, n)
        && ! parserWouldHang (text, n);
}

} // namespace tarn::platform
