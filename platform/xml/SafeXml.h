#pragma once

#include <cstddef>

namespace tarn::platform
{

/** Whether a text can be handed to the framework's XML parser without harm. Version 7.0.5 of the
    parser trusts its input: it reads past the end of text that is not valid UTF-8 or that ends
    inside a hexadecimal character reference or that names entities of its own, and it never returns from an element in which a
    processing instruction is followed by text. Neither the meters' state chunks nor the settings
    store contain any of these, so such text is taken as damaged; everything else is left to the
    parser.

    Checks: strict UTF-8 (RFC 3629) without zero bytes; every "&" one of the five XML entities or
    a character reference closed by ";"; no processing instruction past the prolog that is
    followed (past blanks, comments and other instructions) by anything but an element.
*/
bool isSafeXmlText (const char* text, size_t numBytes) noexcept;

} // namespace tarn::platform
