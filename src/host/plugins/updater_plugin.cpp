// The page's update flow: "check" keeps the offered release under a resource
// id; "download_and_install" installs exactly that release, reporting progress
// as events. The page never names a download address or signature itself.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "config/builtin_config.h"
#include "host/app.h"
#include "host/plugins/plugin_args.h"
#include "host/plugins/plugin_parts.h"
#include "host/plugins/updater.h"

namespace oradel::host {

namespace {

// The number of offered releases kept for a later install. The 17th successful offer drops the
// release with id 1, and installing that id is then rejected as invalid.
constexpr std::size_t kKeptReleases = 16;
// Progress is reported in steps of at least this many bytes (and at the end).
constexpr std::uint64_t kProgressStep = 64 * 1024;

// Ties the two updater commands together: check stores a release under a number, and the page
// passes that number back to install it. The slow work runs on the app's runtime pool, and
// shared_from_this keeps the object alive until a posted task ends. This requires that the object
// be owned by a shared_ptr.
class UpdaterPlugin : public std::enable_shared_from_this<UpdaterPlugin> {
public:
    explicit UpdaterPlugin(UpdaterSettings settings) : settings_(std::move(settings)) {}

    // Answers from the pool task: an error rejects, no newer release gives null, and an offer is
    // described in JSON together with its rid.
    void check(App& app, Invocation inv) {
        boost::asio::post(app.runtime(), [this, self = shared_from_this(), reply = inv.reply] {
            auto found = check_for_update(settings_);
            if (!found) return reply->reject(found.error());
            if (!found.value()) return reply->resolve_null();
            const auto& update = *found.value();
            nlohmann::json answer = {{"currentVersion", update.current_version},
                                     {"version", update.version},
                                     {"date", update.date ? nlohmann::json(*update.date) : nlohmann::json(nullptr)},
                                     {"body", update.notes ? nlohmann::json(*update.notes) : nlohmann::json(nullptr)},
                                     {"rawJson", update.raw}};
            // Stored only after the answer is filled, because update refers to the value being
            // moved away here.
            answer["rid"] = keep(std::move(*found.value()));
            reply->resolve(answer);
        });
    }

    // Checks the arguments on the calling thread and does the install in a pool task. The task
    // holds app by reference, so app must outlive it.
    void download_and_install(App& app, Invocation inv) {
        const auto* rid = arg(inv.args, "rid");
        if (!rid || !is_count(*rid)) return inv.reply->reject("missing required key rid");
        auto update = find(rid->get<std::uint64_t>());
        if (!update) return inv.reply->reject("resource id " + rid->dump() + " is invalid");
        const auto* on_event = arg(inv.args, "onEvent");
        nlohmann::json channel = on_event ? *on_event : nlohmann::json(nullptr);
        // Sets the flag and reads its old value in one step, so two calls cannot both begin. It
        // comes after the argument checks because a rejection there would otherwise leave the flag
        // set and block later installs.
        if (installing_.exchange(true)) return inv.reply->reject("an update is already being installed");

        boost::asio::post(app.runtime(), [this, self = shared_from_this(), &app, reply = inv.reply,
                                          update = std::move(*update), channel] {
            // A null data value leaves the "data" key out, which is how "Finished" is sent without
            // one.
            auto send = [&](const char* event, nlohmann::json data) {
                nlohmann::json payload = {{"channel", channel}, {"event", event}};
                if (!data.is_null()) payload["data"] = std::move(data);
                app.emit(kUpdaterProgressEvent, payload);
            };
            // Bytes received but not yet reported. Two chunks of 40,000 bytes give one event: the
            // first stays below 65,536, and the second raises the sum to 80,000, which is sent
            // before the count returns to 0.
            std::uint64_t pending = 0;
            InstallProgress progress{
                .started =
                    [&](std::optional<std::uint64_t> total) {
                        // The length is null when the total size is not known.
                        send("Started", {{"contentLength", total ? nlohmann::json(*total) : nlohmann::json(nullptr)}});
                    },
                .chunk =
                    [&](std::uint64_t size) {
                        pending += size;
                        if (pending < kProgressStep) return;
                        send("Progress", {{"chunkLength", pending}});
                        pending = 0;
                    },
                .finished =
                    [&] {
                        // Sends the remainder below one step, so the reported chunk lengths add up
                        // to the whole download before "Finished".
                        if (pending > 0) send("Progress", {{"chunkLength", pending}});
                        pending = 0;
                        send("Finished", nullptr);
                    }};
            auto installed = host::download_and_install(settings_, update, progress);
            // Cleared on success and failure alike, and before the reply, so a page that tries
            // again as soon as it gets the answer is not turned away.
            installing_ = false;
            if (!installed) return reply->reject(installed.error());
            reply->resolve_null();
        });
    }

private:
    // Ids only grow and the map is sorted by id, so the first entry is the oldest and is the one
    // dropped when there are too many.
    std::uint64_t keep(AvailableUpdate update) {
        std::lock_guard lock(mutex_);
        const auto rid = next_rid_++;
        releases_.emplace(rid, std::move(update));
        while (releases_.size() > kKeptReleases) releases_.erase(releases_.begin());
        return rid;
    }

    // Returns a copy, so an install keeps its release even if a later check drops the entry from
    // the map.
    std::optional<AvailableUpdate> find(std::uint64_t rid) {
        std::lock_guard lock(mutex_);
        auto it = releases_.find(rid);
        if (it == releases_.end()) return std::nullopt;
        return it->second;
    }

    // Never changes after construction, so pool tasks read it without the lock.
    const UpdaterSettings settings_;
    // Guards releases_ and next_rid_, which checks running at the same time on the pool may both
    // change.
    std::mutex mutex_;
    std::map<std::uint64_t, AvailableUpdate> releases_;
    std::uint64_t next_rid_ = 1;
    std::atomic<bool> installing_{false};
};

}  // namespace

// Both handlers share one plug-in object, so an rid given out by check can be found by the install
// command.
void register_updater_plugin(PluginRegistry& registry, const PluginOptions& options) {
    // Lives as long as the registry's handlers, which live for the program.
    auto plugin = std::make_shared<UpdaterPlugin>(UpdaterSettings{options.updater_endpoint, options.updater_pubkey,
                                                                  std::string(config::builtin_config().version),
                                                                  options.program_path});
    registry.add("plugin:updater|check", [plugin](App& app, Invocation inv) { plugin->check(app, std::move(inv)); });
    registry.add("plugin:updater|download_and_install",
                 [plugin](App& app, Invocation inv) { plugin->download_and_install(app, std::move(inv)); });
}

}  // namespace oradel::host
