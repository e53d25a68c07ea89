#pragma once
// The window icon (icons/32x32.png), embedded when the program is built.

#include <cstdint>
#include <span>

namespace oradel::host::gtk {

std::span<const std::uint8_t> window_icon_png();

}  // namespace oradel::host::gtk
