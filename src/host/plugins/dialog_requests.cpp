/*
 * Reads the page's JSON arguments into the requests that the native dialogs take. The open and
 * save readers look in what options_of returns and share filters_from; the message reader takes
 * its keys from the top level and leaves the buttons to buttons_from. The first bad value ends the
 * reading with an error, so a caller gets either a complete request or a text to reject the call
 * with.
 */
#include "host/plugins/dialog_requests.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "host/plugins/plugin_args.h"

namespace oradel::host {

namespace {

// A missing key gives an empty list, while one malformed filter fails the whole request.
Result<std::vector<FileFilter>> filters_from(const nlohmann::json& options) {
    std::vector<FileFilter> filters;
    const auto* list = arg(options, "filters");
    if (!list) return filters;
    if (!list->is_array()) return fail("invalid type for key filters: expected an array");
    for (const auto& item : *list) {
        if (!item.is_object()) return fail("invalid dialog filter: expected an object");
        FileFilter filter{optional_string(item, "name"), {}};
        if (const auto* extensions = arg(item, "extensions")) {
            if (!extensions->is_array()) return fail("invalid dialog filter: extensions must be an array");
            for (const auto& ext : *extensions) {
                if (!ext.is_string()) return fail("invalid dialog filter: extensions must be texts");
                auto text = ext.get<std::string>();
                // Extensions are kept without a leading dot: ".png" and "png" both give "png", and
                // "" or "." is dropped. Only one dot goes, so "..x" gives ".x".
                if (!text.empty() && text.front() == '.') text.erase(0, 1);
                if (!text.empty()) filter.extensions.push_back(std::move(text));
            }
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Returns exactly count labels or an error, so callers need not check the number again.
Result<std::vector<std::string>> labels_of(const nlohmann::json& value, std::size_t count) {
    std::vector<std::string> labels;
    // A single label may come as a bare string; ["Close"] is accepted as well.
    if (count == 1 && value.is_string()) return std::vector<std::string>{value.get<std::string>()};
    if (!value.is_array() || value.size() != count) return fail("invalid dialog buttons: wrong number of labels");
    for (const auto& label : value) {
        if (!label.is_string()) return fail("invalid dialog buttons: labels must be texts");
        labels.push_back(label.get<std::string>());
    }
    return labels;
}

std::vector<MessageButton> standard_buttons(std::initializer_list<const char*> answers) {
    std::vector<MessageButton> buttons;
    for (const char* answer : answers) buttons.push_back({answer, answer});
    return buttons;
}

// A custom label fills both fields, so a button labelled "Keep" has the answer "Keep", not "Ok".
std::vector<MessageButton> labelled(const std::vector<std::string>& labels) {
    std::vector<MessageButton> buttons;
    for (const auto& label : labels) buttons.push_back({label, label});
    return buttons;
}

// Three forms are accepted: a preset name, an object with one custom key, or the separate label
// keys, which count only when arg finds no buttons. Each success holds at least one button, which
// message_request_from relies on.
Result<std::vector<MessageButton>> buttons_from(const nlohmann::json& args) {
    if (const auto* buttons = arg(args, "buttons")) {
        if (buttons->is_string()) {
            const auto name = buttons->get<std::string>();
            if (name == "Ok") return standard_buttons({"Ok"});
            if (name == "OkCancel") return standard_buttons({"Ok", "Cancel"});
            if (name == "YesNo") return standard_buttons({"Yes", "No"});
            if (name == "YesNoCancel") return standard_buttons({"Yes", "No", "Cancel"});
            return fail("unknown dialog buttons " + name);
        }
        // The object's only key names the button set: {"OkCancelCustom": ["Save", "Back"]} gives
        // two buttons, in that order.
        if (buttons->is_object() && buttons->size() == 1) {
            const auto first = buttons->begin();
            const std::string name = first.key();
            const nlohmann::json& value = first.value();
            std::size_t count = name == "OkCustom"            ? 1
                                : name == "OkCancelCustom"    ? 2
                                : name == "YesNoCancelCustom" ? 3
                                                              : 0;
            // Zero marks an unknown name, caught before labels_of could accept an empty array for
            // it.
            if (count == 0) return fail("unknown dialog buttons " + name);
            auto labels = labels_of(value, count);
            if (!labels) return fail(labels.error());
            return labelled(labels.value());
        }
        return fail("invalid dialog buttons");
    }
    // Label keys of the older client form.
    const auto ok = optional_string(args, "okButtonLabel");
    const auto cancel = optional_string(args, "cancelButtonLabel");
    const auto yes = optional_string(args, "yesButtonLabel");
    const auto no = optional_string(args, "noButtonLabel");
    // A yes or no label selects the two-button question, and the ok and cancel labels are then
    // ignored. A missing one falls back to its standard word: with yes "Delete" alone the buttons
    // are "Delete" and "No".
    if (!yes.empty() || !no.empty())
        return std::vector<MessageButton>{{yes.empty() ? "Yes" : yes, yes.empty() ? "Yes" : yes},
                                          {no.empty() ? "No" : no, no.empty() ? "No" : no}};
    // A cancel label alone still brings an "Ok" button before it.
    if (!cancel.empty())
        return std::vector<MessageButton>{{ok.empty() ? "Ok" : ok, ok.empty() ? "Ok" : ok}, {cancel, cancel}};
    if (!ok.empty()) return labelled({ok});
    return standard_buttons({"Ok"});
}

}  // namespace

Result<OpenDialogRequest> open_request_from(const nlohmann::json& args) {
    const auto& options = options_of(args);
    OpenDialogRequest request;
    request.title = optional_string(options, "title");
    request.default_path = optional_string(options, "defaultPath");
    auto filters = filters_from(options);
    if (!filters) return fail(filters.error());
    request.filters = std::move(filters).value();
    auto multiple = optional_bool(options, "multiple", false);
    auto directory = optional_bool(options, "directory", false);
    auto create = optional_bool(options, "canCreateDirectories", true);
    // All three results are checked before value() is called on them; the first failure in this
    // order is the one reported.
    for (const auto* flag : {&multiple, &directory, &create})
        if (!*flag) return fail(flag->error());
    request.multiple = multiple.value();
    request.directory = directory.value();
    request.can_create_directories = create.value();
    return request;
}

Result<SaveDialogRequest> save_request_from(const nlohmann::json& args) {
    const auto& options = options_of(args);
    SaveDialogRequest request;
    request.title = optional_string(options, "title");
    request.default_path = optional_string(options, "defaultPath");
    auto filters = filters_from(options);
    if (!filters) return fail(filters.error());
    request.filters = std::move(filters).value();
    auto create = optional_bool(options, "canCreateDirectories", true);
    if (!create) return fail(create.error());
    request.can_create_directories = create.value();
    return request;
}

Result<MessageDialogRequest> message_request_from(const nlohmann::json& args) {
    auto message = required_string(args, "message");
    if (!message) return fail(message.error());
    MessageDialogRequest request;
    request.message = std::move(message).value();
    request.title = optional_string(args, "title");
    // Case is ignored, so "Warning" works; an unknown kind is an error, not a silent info.
    const auto kind = lowered(optional_string(args, "kind"));
    if (kind.empty() || kind == "info")
        request.kind = MessageKind::info;
    else if (kind == "warning")
        request.kind = MessageKind::warning;
    else if (kind == "error")
        request.kind = MessageKind::error;
    else
        return fail("unknown dialog kind " + kind);
    auto buttons = buttons_from(args);
    if (!buttons) return fail(buttons.error());
    request.buttons = std::move(buttons).value();
    // The answer for a dialog closed without a choice is that of the last button: "Cancel" for
    // YesNoCancel, "No" for YesNo, "Ok" when it stands alone. back() needs a non-empty list.
    request.dismissed_answer = request.buttons.back().answer;
    return request;
}

}  // namespace oradel::host
