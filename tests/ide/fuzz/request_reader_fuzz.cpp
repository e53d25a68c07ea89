// Both request readers on arbitrary bytes: no crash, no leak, no undefined
// behaviour, and a fault always comes with a position.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ide/rpc_request.h"

namespace {

void check(const oradel::ide::RequestReadResult& result) {
    if (const auto* error = std::get_if<oradel::ide::RequestReadError>(&result)) {
        if (error->text.find(" at line ") == std::string::npos) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(oradel::ide::json_rpc_request_deserialize(input));
    check(oradel::ide::json_rpc_request_from_str(input));
    return 0;
}
