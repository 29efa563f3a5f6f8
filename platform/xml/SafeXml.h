#pragma once

#include <cstddef>

namespace tarn::platform
{

/** Whether a text can be handed to the framework's XML parser without harm. Version 7.0.5 of the
    parser trusts its input: it reads past the end of text that is not valid UTF-8 or that ends
    inside a character reference, and it never returns from an element holding a processing
    instruction or a comment followed by text. Neither the meters' state chunks nor the settings
    store contain any of these, so such text is taken as damaged.

    Checks strict UTF-8 (RFC 3629), no zero byte, every "&" starting one of the five XML entities
    or a character reference closed by ";", and no "<?" or "<!--" after the first element starts.
*/
bool isSafeXmlText (const char* text, size_t numBytes) noexcept;

} // namespace tarn::platform
