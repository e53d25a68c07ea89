/*
 * Builds the parts of an invalid-type error text, with the offending value in backquotes.
 */
#include "base/type_wording.h"

#include "base/float_text.h"

namespace oradel::base {

std::string invalid_type_text(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string integer_wording(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string integer_wording(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }

// A whole double keeps its .0, so 1.0 reads differently from the integer 1.
std::string float_wording(double value) { return "floating point `" + shortest_float_text(value) + "`"; }

}  // namespace oradel::base
