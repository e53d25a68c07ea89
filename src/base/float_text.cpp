/*
 * Writes a double as its shortest round-trip digits, laid out as plain decimal or with an exponent
 * depending on size. NaN, the infinities and both zeros return early; the rest get their digits
 * and exponent from std::to_chars and differ only in where the point goes.
 */
#include "base/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace oradel::base {

std::string shortest_float_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string out;
    if (std::signbit(value)) out += '-';
    value = std::fabs(value);
    if (value == 0) return out + "0.0";

    // Shortest digits and the decimal exponent from the scientific form.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    auto e = sci.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exp10 = std::atoi(sci.c_str() + e + 1);
    const int length = static_cast<int>(digits.size());
    const int kk = exp10 + 1;  // position of the decimal point
    const int k = kk - length;

    // Whole numbers of up to 16 digits: 1e15 has kk 16 and is written out with .0, while 1e16 has
    // kk 17 and becomes 1e16.
    if (0 <= k && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(kk - length), '0');
        out += ".0";
    } else if (0 < kk && kk <= 16) {
        out += digits.substr(0, kk);
        out += '.';
        out += digits.substr(kk);
    } else if (-5 < kk && kk <= 0) {
        out += "0.";
        // 1e-5 has kk -4, so four zeros give 0.00001; 1e-6 has kk -5 and takes an exponent.
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else if (length == 1) {
        out += digits;
        out += 'e';
        out += std::to_string(kk - 1);
    } else {
        out += digits[0];
        out += '.';
        out += digits.substr(1);
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

}  // namespace oradel::base
