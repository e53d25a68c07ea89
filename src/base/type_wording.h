#pragma once
// How an argument of the wrong kind is described in error texts:
// "invalid type: floating point `0.1`, expected u16".

#include <cstdint>
#include <string>
#include <string_view>

namespace oradel::base {

std::string invalid_type_text(std::string_view found, std::string_view expected);
std::string integer_wording(std::uint64_t value);
std::string integer_wording(std::int64_t value);
// The shortest text that reads back as the same double.
std::string float_wording(double value);

}  // namespace oradel::base
