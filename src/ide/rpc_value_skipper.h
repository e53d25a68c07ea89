#pragma once
// Skips the value of a field the request record does not know, checking only
// that it is well-formed JSON.

#include "ide/rpc_lexer.h"

namespace oradel::ide::rpc {

void skip_value(JsonLexer& lex);

}  // namespace oradel::ide::rpc
