#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

// A block of plaintext and its ciphertext under the key sought.
struct KnownBlock {
    std::uint8_t Plain[8];
    std::uint8_t Cipher[8];
};

// Block index (0 the first) of a pass's plaintext, the last block filled up
// with zeros, beside the same block of its ciphertext; none where the
// ciphertext has no such block.
std::optional<KnownBlock> KnownBlockOf(const QByteArray& plaintext, const QByteArray& cipher,
                                       qsizetype index);

// One search for the key of a known block, as an attacker who guessed the
// start of a text makes it: the keys of KeyOrder from the first on, on every
// core, until one gives the ciphertext (and the second block's too, where
// there is one), or a limit is reached, or it is cancelled. Runs from its
// construction on. Wait and the destructor belong to the thread that made
// it; the rest may be called from any thread.
class KeySearchRun {
public:
    struct Limits {
        std::chrono::milliseconds Time;
        std::uint64_t Keys = UINT64_MAX; // the places 0 to Keys - 1 at most
    };
    enum class Outcome { Running, Found, NotFound, Cancelled };
    struct Progress {
        Outcome State;
        std::uint64_t Tried;              // keys, on all threads together
        std::chrono::nanoseconds Elapsed; // until now, or until the threads stopped
        double KeysPerSecond() const;
    };

    // threads 0: one for each core.
    KeySearchRun(const KnownBlock& first, const std::optional<KnownBlock>& second, Limits limits,
                 unsigned threads = 0);
    // Cancels, waits for the threads and overwrites the key found with zeros.
    ~KeySearchRun();
    KeySearchRun(const KeySearchRun&) = delete;
    KeySearchRun& operator=(const KeySearchRun&) = delete;

    // Stops the threads soon; the outcome is then Cancelled, unless the key
    // was found before.
    void Cancel();
    // Waits until the threads have stopped.
    void Wait();
    Progress Now() const;
    unsigned Threads() const { return static_cast<unsigned>(threads.size()); }

    // After Found: the key's place in the order, the key, and the time from
    // the start until it was found.
    std::uint64_t FoundRank() const;
    void FoundKey(std::uint8_t (&userKey)[16]) const;
    std::chrono::nanoseconds FoundAfter() const;

private:
    void Work(const std::stop_token& token);
    void Hit(const std::uint8_t (&userKey)[16], std::uint64_t rank);
    void Finish();
    std::chrono::nanoseconds Since() const;

    const KnownBlock first;
    const std::optional<KnownBlock> second;
    const Limits limits;
    const std::chrono::steady_clock::time_point start;

    std::atomic<std::uint64_t> next{0}; // the first place no thread has taken yet
    std::atomic<std::uint64_t> tried{0};
    std::atomic<bool> stopping{false};
    std::atomic<bool> cancelled{false};
    std::atomic<unsigned> working{0};
    std::atomic<Outcome> outcome{Outcome::Running};
    std::atomic<std::int64_t> endedAfter{0}; // nanoseconds, once stopped

    mutable std::mutex found; // guards what follows
    std::uint64_t foundRank = UINT64_MAX;
    std::uint8_t foundKey[16] = {};
    std::int64_t foundAfter = 0;

    // Last: they start once all else is set, and are joined before the rest goes.
    std::vector<std::jthread> threads;
};
