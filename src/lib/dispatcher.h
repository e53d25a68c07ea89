#pragma once
// Routes the page's calls of the application's own commands to their bodies.

#include <memory>
#include <optional>

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "host/app.h"
#include "host/invocation.h"
#include "host/state_registry.h"

namespace oradel {

class Dispatcher {
public:
    // The registry must hold PtyState, IdeHandle, InitialFile and DocumentWrites.
    explicit Dispatcher(const host::StateRegistry& states) : states_(states) {}

    // Answers the call (now, or from a task) and returns true when the name is
    // one of ours; returns false, without answering, for any other name.
    bool invoke(host::App& app, host::Invocation& inv);

private:
    using Strand = boost::asio::strand<boost::asio::thread_pool::executor_type>;
    Strand& update_strand(host::App& app);

    const host::StateRegistry& states_;
    // Editor-state updates apply in the order the page sent them.
    std::optional<Strand> update_strand_;
};

}  // namespace oradel
