#pragma once
// libcurl's one-time global set-up, safe to call from any thread.

namespace oradel::support {

void ensure_curl_initialised();

}  // namespace oradel::support
