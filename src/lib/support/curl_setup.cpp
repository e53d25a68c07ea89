#include "lib/support/curl_setup.h"

#include <mutex>

#include <curl/curl.h>

namespace oradel::support {

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace oradel::support
