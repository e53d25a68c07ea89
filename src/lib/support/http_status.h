#pragma once
// Status lines as the page's error texts show them: "404 Not Found".

#include <string>

namespace oradel::support {

// The standard reason phrase of a status code, or nothing.
const char* reason_phrase(long code);
// "404 Not Found"; "599 <unknown status code>" without a standard phrase.
std::string status_text(long code);

}  // namespace oradel::support
