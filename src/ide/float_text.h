#pragma once
// The endpoint's readers use the shared float text under their own namespace.

#include "base/float_text.h"

namespace oradel::ide {

using base::shortest_float_text;

}  // namespace oradel::ide
