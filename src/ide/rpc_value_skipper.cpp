/*
 * Walks over one JSON value and checks its form without building anything. The outer loop takes
 * one scalar or opening bracket at a time; the inner loop then closes the lists and objects that
 * end there and, in an object, passes the next key and colon, so that the outer loop resumes on a
 * value.
 */
#include "ide/rpc_value_skipper.h"

namespace oradel::ide::rpc {

// Skips a well-formed value of any depth with a heap stack of open brackets,
// so no input can exhaust the call stack.
void skip_value(JsonLexer& lex) {
    // close tells a list from an object. first is handed to next_element by reference, so each
    // open bracket remembers for itself whether a comma is due.
    struct Open {
        char close;
        bool first;
    };
    std::vector<Open> stack;
    for (;;) {
        const int c = lex.skip_ws();
        switch (c) {
            case -1:
                lex.peek_error("EOF while parsing a value");
            case 'n':
                lex.eat();
                lex.parse_ident("ull");
                break;
            case 't':
                lex.eat();
                lex.parse_ident("rue");
                break;
            case 'f':
                lex.eat();
                lex.parse_ident("alse");
                break;
            case '-':
                lex.eat();
                lex.ignore_number();
                break;
            case '"':
                lex.eat();
                lex.ignore_str();
                break;
            case '[':
                lex.eat();
                stack.push_back(Open{']', true});
                break;
            case '{':
                lex.eat();
                stack.push_back(Open{'}', true});
                break;
            default:
                if (is_digit(c)) {
                    lex.ignore_number();
                    break;
                }
                lex.peek_error("expected value");
        }
        // Closes what ends here, then stands on the next element's value.
        for (;;) {
            if (stack.empty()) return;
            Open& top = stack.back();
            // A bracket just opened reaches this call too, so [] is closed at once. In [[1],2] the
            // bracket after 1 pops the inner list, and the next round asks the outer one, which
            // passes the comma and stands on 2.
            if (!lex.next_element(top.first, top.close, false)) {
                lex.eat();
                stack.pop_back();
                continue;
            }
            if (top.close == '}') {
                const int q = lex.skip_ws();
                if (q == -1) lex.peek_error("EOF while parsing an object");
                if (q != '"') lex.peek_error("key must be a string");
                lex.eat();
                lex.ignore_str();
                const int colon = lex.skip_ws();
                if (colon == -1) lex.peek_error("EOF while parsing an object");
                if (colon != ':') lex.peek_error("expected `:`");
                lex.eat();
            }
            break;
        }
    }
}

}  // namespace oradel::ide::rpc
