#pragma once

#include <mutex>

// The game session's locks, in the one order in which a thread may take
// them: a lock may be taken only while every lock the thread holds has a
// lower rank. Two locks of one rank (two message queues) are never held
// together.
enum class LockRank : int {
    Screen = 0,     // the character-selection screen's lock
    GameState = 1,  // the game screen's world state
    Queue = 2,      // one message queue
    Resend = 3,     // the resend list
    Socket = 4,     // sends on a connection and its peer address
};

// A mutex that knows its rank. While checking is on, taking it against the
// order prints "lock order: <name> taken while holding <name>" and aborts,
// naming both locks, so a deadlock that timing hides in a run shows up in
// every run that takes the path. A mutex may be unlocked on another frame
// than it was locked, but on the thread that locked it.
class OrderedMutex {
public:
    OrderedMutex(LockRank rank, const char* name) : rank_(rank), name_(name) {}
    OrderedMutex(const OrderedMutex&) = delete;
    OrderedMutex& operator=(const OrderedMutex&) = delete;

    void lock();
    void unlock();
    [[nodiscard]] bool try_lock();

    [[nodiscard]] LockRank rank() const { return rank_; }
    [[nodiscard]] const char* name() const { return name_; }

private:
    std::mutex mutex_;
    LockRank rank_;
    const char* name_;
};

// Checking is on in builds with assertions and off otherwise; tests turn it
// on. Any thread.
void setLockOrderChecking(bool on);
[[nodiscard]] bool lockOrderChecking();
