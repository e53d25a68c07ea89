/*
 * Text is decoded, lower-cased and encoded again one code point at a time, with a C.UTF-8 locale
 * of its own so the process's locale has no influence.
 */
#include "lib/workspace/unicode_lower.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "base/utf8.h"

namespace oradel::workspace {

namespace {

locale_t unicode_ctype() {
    // glibc's built-in C.UTF-8 carries the full Unicode case tables.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

std::uint32_t lower_code_point(std::uint32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    const locale_t locale = unicode_ctype();
    // Without that locale, characters beyond ASCII stay as they are.
    return locale ? static_cast<std::uint32_t>(towlower_l(static_cast<wint_t>(cp), locale)) : cp;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint32_t cp = base::utf8_decode_at(text, i);
        // Its lower case is two code points, U+0069 and U+0307, which towlower_l cannot return.
        if (cp == 0x130) {
            out += "i\xCC\x87";
            continue;
        }
        base::utf8_append(out, lower_code_point(cp));
    }
    return out;
}

}  // namespace oradel::workspace
