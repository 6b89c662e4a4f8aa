#include "base/Parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "base/Platform.hpp"

namespace a2m::parallel {

unsigned worker_count() {
    static const unsigned count = [] {
        unsigned processors = platform::processor_count();
        return processors < 1 ? 1u : processors > 32 ? 32u : processors;
    }();
    return count;
}

namespace {

constexpr unsigned most_kept = 31;  // worker_count() - 1 at most

// One call of run while its parts are taken. It lives on the caller's
// stack; the kept threads reach it only under the pool's lock, or while
// they are counted in `helpers`, which the caller waits for.
struct Call {
    const std::function<void(unsigned)>* body = nullptr;
    unsigned parts = 0;
    std::atomic<unsigned> next_part{0};
    // Under the pool's lock:
    unsigned seats = 0;    // kept threads that may still join; the call is open while there are some
    unsigned helpers = 0;  // kept threads handed the call or in it, that have not left it
    bool caller_waits = false;
    Call* next_open = nullptr;
    std::condition_variable last_left;

    void claim_parts() {
        for (unsigned part = next_part.fetch_add(1); part < parts; part = next_part.fetch_add(1)) (*body)(part);
    }
    bool all_claimed() const { return next_part.load(std::memory_order_relaxed) >= parts; }
};

// A kept thread: it sleeps on its own condition variable until a caller
// hands it a call, so that a call wakes only the threads it is handed to.
struct Kept_Thread {
    std::condition_variable wake;
    Call* handed = nullptr;  // under the pool's lock
    Kept_Thread* next_idle = nullptr;
};

class Pool {
public:
    // Starts up to `wanted` threads; those that cannot be started (no room
    // for their stacks under an address-space limit) are left out.
    explicit Pool(unsigned wanted) {
        for (; started_ < std::min(wanted, most_kept); ++started_) {
            try {
                std::thread(&Pool::keep, this, &threads_[started_]).detach();
            } catch (const std::exception&) {
                break;
            }
        }
        // Every thread has begun its life before a call may use it: a run
        // that ends soon after (a deck that fails) then never ends the
        // process while one is still being set up by the system (Wine
        // reports such a thread on standard error).
        std::unique_lock<std::mutex> hold(lock_);
        begun_.wait(hold, [&] { return begun_count_ == started_; });
    }

    // Hands the call to sleeping threads, and leaves it open to threads
    // that come back from other calls while it has seats left.
    void open(Call& call) {
        call.seats = std::min(call.parts - 1, started_);
        if (call.seats == 0) return;
        Kept_Thread* woken[most_kept];
        unsigned count = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            for (; call.seats > 0 && idle_ != nullptr; --call.seats, ++call.helpers) {
                Kept_Thread* thread = idle_;
                idle_ = thread->next_idle;
                thread->handed = &call;
                woken[count++] = thread;
            }
            if (call.seats > 0) {
                call.next_open = open_;
                open_ = &call;
            }
        }
        // The condition variables live as long as the process: they may be
        // told after the lock is let go.
        for (unsigned k = 0; k < count; ++k) woken[k]->wake.notify_one();
    }

    // Once every part is claimed: no thread joins the call any more (those
    // handed it that have not woken yet go back to sleep), and the caller
    // waits for those in it.
    void close(Call& call) {
        if (started_ == 0) return;
        std::unique_lock<std::mutex> hold(lock_);
        if (call.seats > 0) unlink(call);
        for (unsigned k = 0; k < started_ && call.helpers > 0; ++k) {
            Kept_Thread& thread = threads_[k];
            if (thread.handed != &call) continue;
            thread.handed = nullptr;
            --call.helpers;
            thread.next_idle = idle_;
            idle_ = &thread;
        }
        if (call.helpers == 0) return;
        call.caller_waits = true;
        call.last_left.wait(hold, [&] { return call.helpers == 0; });
    }

private:
    void unlink(Call& call) {
        for (Call** link = &open_; *link != nullptr; link = &(*link)->next_open)
            if (*link == &call) {
                *link = call.next_open;
                break;
            }
        call.seats = 0;
    }

    // A seat of an open call that still has parts to claim, the newest
    // first (a call made inside a part of an older one).
    Call* take_seat() {
        while (open_ != nullptr && open_->all_claimed()) unlink(*open_);
        Call* call = open_;
        if (call == nullptr) return nullptr;
        ++call->helpers;
        if (call->seats == 1) unlink(*call);
        else --call->seats;
        return call;
    }

    // The life of a kept thread. It holds no lock while it sleeps or runs
    // parts, so the process may end at any time; a body that throws here
    // ends the process, as on any thread of its own.
    void keep(Kept_Thread* self) {
        std::unique_lock<std::mutex> hold(lock_);
        ++begun_count_;
        begun_.notify_one();
        for (;;) {
            Call* call = self->handed;
            self->handed = nullptr;
            if (call == nullptr) call = take_seat();
            if (call == nullptr) {
                self->next_idle = idle_;
                idle_ = self;
                self->wake.wait(hold, [&] { return self->handed != nullptr; });
                continue;
            }
            hold.unlock();
            call->claim_parts();
            hold.lock();
            // Told under the lock: the call ends, and its condition variable
            // with it, as soon as its caller holds the lock again.
            if (--call->helpers == 0 && call->caller_waits) call->last_left.notify_one();
        }
    }

    std::mutex lock_;
    Kept_Thread threads_[most_kept];
    unsigned started_ = 0;
    std::condition_variable begun_;
    unsigned begun_count_ = 0;     // threads that have come to keep()
    Kept_Thread* idle_ = nullptr;  // sleeping threads that no call was handed to
    Call* open_ = nullptr;         // calls with seats left, the newest first
};

// Made on first need and never destroyed: kept threads may still sleep on
// its lock while the process ends (static destructors, a loader lock).
Pool& pool() {
    alignas(Pool) static unsigned char room[sizeof(Pool)];
    static Pool* const made = new (room) Pool(worker_count() - 1);
    return *made;
}

}  // namespace

void run(unsigned parts, const std::function<void(unsigned part)>& body) {
    if (parts <= 1) {
        if (parts == 1) body(0);
        return;
    }
    Pool& kept = pool();
    Call call;
    call.body = &body;
    call.parts = parts;
    kept.open(call);
    try {
        call.claim_parts();
    } catch (...) {
        // A deck abandoned on this thread: the others start no further part.
        call.next_part = parts;
        kept.close(call);
        throw;
    }
    kept.close(call);
}

unsigned parts_for_bytes(std::size_t bytes) { return bytes < parallel_bytes ? 1u : worker_count(); }

}  // namespace a2m::parallel
