/*
 * Moves the callable to the heap and passes its pointer to the new thread, which then owns and
 * frees it; when no thread starts, the creator frees it instead.
 */
#include "lib/thread_with_stack.h"

#include <pthread.h>

#include <memory>

namespace oradel {

namespace {

void* thread_main(void* arg) {
    std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
    (*fn)();
    return nullptr;
}

}  // namespace

bool run_thread_with_stack(std::size_t stack_bytes, bool join, std::function<void()> fn) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    // Fails for a size below PTHREAD_STACK_MIN, and then pthread_create is skipped.
    bool ok = pthread_attr_setstacksize(&attr, stack_bytes) == 0;
    pthread_t thread;
    auto* owned = new std::function<void()>(std::move(fn));
    ok = ok && pthread_create(&thread, &attr, thread_main, owned) == 0;
    pthread_attr_destroy(&attr);
    if (!ok) {
        delete owned;
        return false;
    }
    if (join)
        pthread_join(thread, nullptr);
    else
        pthread_detach(thread);
    return true;
}

}  // namespace oradel
