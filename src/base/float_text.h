#pragma once
// Shortest round-trip text of a double in the form agents' error texts use:
// "1.5", "1.0", "1e20", "1.5e-7", "-0.0".

#include <string>

namespace oradel::base {

std::string shortest_float_text(double value);

}  // namespace oradel::base
