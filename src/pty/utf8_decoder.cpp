/*
 * Decodes UTF-8 byte by byte, carrying an unfinished sequence in the decoder's fields from one
 * call to the next. A lead byte sets how many continuation bytes are needed and the range allowed
 * for the first of them; finish() must follow the last chunk to account for a partial character.
 */
#include "pty/utf8_decoder.h"

#include "lib/utf8_append.h"

namespace oradel::pty {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";


}  // namespace

void Utf8StreamDecoder::reset_sequence() {
    code_point_ = 0;
    needed_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
}

void Utf8StreamDecoder::decode(std::string_view bytes, std::string& out) {
    out.reserve(out.size() + bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed_ == 0) {
            if (b < 0x80) {
                // Terminal output is mostly ASCII: copy the whole run at once.
                std::size_t end = i + 1;
                while (end < n && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
                out.append(bytes.data() + i, end - i);
                i = end;
                continue;
            }
            // C0 and C1 are left out because they could start nothing but overlong forms.
            if (b >= 0xC2 && b <= 0xDF) {
                needed_ = 1;
                code_point_ = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower_ = 0xA0;  // no overlong forms
                if (b == 0xED) upper_ = 0x9F;  // no surrogates
                needed_ = 2;
                code_point_ = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower_ = 0x90;  // no overlong forms
                if (b == 0xF4) upper_ = 0x8F;  // nothing above U+10FFFF
                needed_ = 3;
                code_point_ = b & 0x07;
            } else {
                out += kReplacement;
            }
            ++i;
            continue;
        }
        // i stays put, so b is examined again as a possible lead byte: E2 82 41 gives one U+FFFD
        // and then "A".
        if (b < lower_ || b > upper_) {
            // The sequence so far is one maximal subpart; b starts afresh.
            reset_sequence();
            out += kReplacement;
            continue;
        }
        // The narrowed range holds for the first continuation byte alone; later ones may be 80 to
        // BF.
        lower_ = 0x80;
        upper_ = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        ++i;
        if (--needed_ == 0) {
            append_utf8(code_point_, out);
            code_point_ = 0;
        }
    }
}

void Utf8StreamDecoder::finish(std::string& out) {
    if (needed_ != 0) {
        reset_sequence();
        out += kReplacement;
    }
}

std::string decode_utf8_lossy(std::string_view bytes) {
    Utf8StreamDecoder decoder;
    std::string out;
    decoder.decode(bytes, out);
    decoder.finish(out);
    return out;
}

}  // namespace oradel::pty
