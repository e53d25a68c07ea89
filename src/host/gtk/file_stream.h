#pragma once
// A local file as a GIO input stream, so an answer reads it piece by piece.

#include <gio/gio.h>

#include "host/asset_address.h"

namespace oradel::host::gtk {

// Takes the file's descriptor; the stream closes it. The caller owns the stream.
GInputStream* local_file_stream(LocalFile& file);

}  // namespace oradel::host::gtk
