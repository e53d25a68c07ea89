/*
 * Wraps a file's descriptor in a GIO stream that closes it when done.
 */
#include "host/gtk/file_stream.h"

#include <gio/gunixinputstream.h>

namespace oradel::host::gtk {

GInputStream* local_file_stream(LocalFile& file) {
    return g_unix_input_stream_new(file.fd.release(), /*close_fd=*/TRUE);
}

}  // namespace oradel::host::gtk
