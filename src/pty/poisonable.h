#pragma once
// A mutex-guarded value that stays unusable once a holder has left it by an
// exception: its contents may be half-changed, so later users are refused.

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "base/result.h"

namespace oradel::pty {

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

template <class T>
class Poisonable {
public:
    template <class... Args>
    explicit Poisonable(Args&&... args) : value_(std::forward<Args>(args)...) {}
    Poisonable(const Poisonable&) = delete;
    Poisonable& operator=(const Poisonable&) = delete;

    class Guard {
    public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              exceptions_(other.exceptions_) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            // Unwinding past the holder poisons the value for good.
            if (owner_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_.store(true);
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        friend class Poisonable;
        Guard(Poisonable& owner, std::unique_lock<std::mutex> lock)
            : owner_(&owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}

        Poisonable* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_;
    };

    // Waits for the lock; refuses with the poisoned-lock text once poisoned.
    Result<Guard> lock() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (poisoned_.load()) return fail(kPoisonedLockText);
        return Guard(*this, std::move(lock));
    }

    bool poisoned() const { return poisoned_.load(); }

private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_;
};

}  // namespace oradel::pty
