#pragma once
// The dialog plug-in's argument objects read into requests.

#include <nlohmann/json.hpp>

#include "host/plugins/native_ui.h"
#include "base/result.h"

namespace oradel::host {

Result<OpenDialogRequest> open_request_from(const nlohmann::json& args);
Result<SaveDialogRequest> save_request_from(const nlohmann::json& args);
Result<MessageDialogRequest> message_request_from(const nlohmann::json& args);

}  // namespace oradel::host
