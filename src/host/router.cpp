/*
 * Takes each call from the page to its handler: commands starting with "plugin:" pass the access
 * policy and the plug-in registry, and the rest go to the application's own handler. Large plug-in
 * arguments are parsed on the runtime pool, and calls arriving meanwhile wait in a queue so that
 * order is kept.
 */
#include "host/router.h"

#include <memory>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "host/app.h"

namespace oradel::host {

void Router::route(App& app, Invocation inv) {
    if (parsing_) {
        waiting_.push_back(std::move(inv));
        return;
    }
    dispatch(app, std::move(inv));
}

void Router::dispatch(App& app, Invocation inv) {
    if (inv.command.starts_with("plugin:")) {
        // Without a policy every plug-in command is refused. The policy is asked before the
        // registry, so a forbidden command gets the same answer whether it exists or not.
        if (!access_ || !access_->allows(inv.command)) {
            inv.reply->reject("Command " + inv.command + " not allowed by ACL");
            return;
        }
        const PluginHandler* handler = plugins_.find(inv.command);
        if (!handler) {
            inv.reply->reject("Command " + inv.command + " not found");
            return;
        }
        run_plugin(app, *handler, std::move(inv));
        return;
    }
    // The application's commands parse their arguments where they run.
    auto reply = inv.reply;
    // The name and reply are copied first, so the rejection does not depend on what the handler
    // leaves in inv.
    const std::string command = inv.command;
    if (!app_commands_ || !app_commands_(app, inv)) reply->reject("Command " + command + " not found");
}

void Router::run_plugin(App& app, const PluginHandler& handler, Invocation inv) {
    const std::size_t size = inv.args_json.empty() ? inv.args_text.size() : inv.args_json.size();
    if (size < kParseOnRuntimeFrom) {
        const bool parsed = parse_args(inv);
        run_parsed(app, handler, std::move(inv), parsed);
        return;
    }
    // Keys and drawing go on while a long text is parsed; the handler itself
    // still runs on the main thread, in its turn.
    parsing_ = true;
    auto moved = std::make_shared<Invocation>(std::move(inv));
    // The handler is captured by reference and must stay in place until the main-thread step has
    // run.
    boost::asio::post(app.runtime(), [this, &app, &handler, moved] {
        const bool parsed = parse_args(*moved);
        app.run_on_main([this, &app, &handler, moved, parsed] {
            parsing_ = false;
            run_parsed(app, handler, std::move(*moved), parsed);
            // A waiting call with large arguments sets parsing_ again and stops this loop; its own
            // completion then takes up the rest of the queue.
            while (!parsing_ && !waiting_.empty()) {
                Invocation next = std::move(waiting_.front());
                waiting_.pop_front();
                dispatch(app, std::move(next));
            }
        });
    });
}

void Router::run_parsed(App& app, const PluginHandler& handler, Invocation inv, bool parsed) {
    if (!parsed) {
        inv.reply->reject(invalid_args_text(inv.command));
        return;
    }
    handler(app, std::move(inv));
}

}  // namespace oradel::host
