#pragma once
// The endpoint's readers use the shared UTF-8 helpers under their own namespace.

#include "base/utf8.h"

namespace oradel::ide {

using base::utf8_append;
using base::utf8_code_points;
using base::utf8_decode_at;
using base::utf8_valid;

}  // namespace oradel::ide
