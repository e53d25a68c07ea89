#pragma once
// Dialogs and clipboard text: the platform's windows, behind a small interface
// so the plug-ins stay platform-independent (and testable with a fake).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace oradel::host {

class App;

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string default_path;
    bool multiple = false;
    bool directory = false;
    bool can_create_directories = true;
};

struct SaveDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string default_path;
    bool can_create_directories = true;
};

enum class MessageKind { info, warning, error };

struct MessageButton {
    std::string label;   // shown
    std::string answer;  // what the page receives when it is chosen
};

struct MessageDialogRequest {
    std::string title;
    std::string message;
    MessageKind kind = MessageKind::info;
    std::vector<MessageButton> buttons;  // the first is the affirmative, default answer
    std::string dismissed_answer;        // closing the dialog without a button
};

// Every call is made on the main thread; callbacks run there too, once.
class NativeUi {
public:
    virtual ~NativeUi() = default;
    // Chosen paths; empty when cancelled.
    virtual void open_dialog(App& app, const OpenDialogRequest& request,
                             std::function<void(std::vector<std::string>)> done) = 0;
    virtual void save_dialog(App& app, const SaveDialogRequest& request,
                             std::function<void(std::optional<std::string>)> done) = 0;
    virtual void message_dialog(App& app, const MessageDialogRequest& request,
                                std::function<void(std::string answer)> done) = 0;
    virtual void read_clipboard_text(std::function<void(Result<std::string>)> done) = 0;
    virtual Result<void> write_clipboard_text(const std::string& text) = 0;
};

}  // namespace oradel::host
