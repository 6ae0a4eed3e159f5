#include "KeySearchRun.h"

#include "Cores.h"
#include "cipher/KeyOrder.h"
#include "cipher/KeyTrial.h"
#include "cipher/Wipe.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The places a thread takes at a time: a few milliseconds of work, so that
// a cancel or the time limit takes effect at once.
constexpr std::uint64_t Chunk = 1 << 14;

} // namespace

std::optional<KnownBlock> KnownBlockOf(const QByteArray& plaintext, const QByteArray& cipher,
                                       qsizetype index) {
    const qsizetype at = 8 * index;
    if (index < 0 || cipher.size() < at + 8)
        return std::nullopt;
    KnownBlock block{};
    const QByteArray plain = plaintext.mid(at, 8);
    std::memcpy(block.Plain, plain.constData(), static_cast<std::size_t>(plain.size()));
    std::memcpy(block.Cipher, cipher.constData() + at, 8);
    return block;
}

double KeySearchRun::Progress::KeysPerSecond() const {
    const double seconds = std::chrono::duration<double>(Elapsed).count();
    return seconds > 0 ? static_cast<double>(Tried) / seconds : 0.0;
}

KeySearchRun::KeySearchRun(const KnownBlock& first, const std::optional<KnownBlock>& second,
                           Limits limits, unsigned threads)
    : first(first), second(second), limits(limits), start(std::chrono::steady_clock::now()) {
    if (threads == 0)
        threads = UsableCores();
    working = threads;
    this->threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        try {
            this->threads.emplace_back([this](const std::stop_token& token) { Work(token); });
        } catch (...) {
            // The threads already running stop and are joined with the vector.
            stopping = true;
            cancelled = true;
            working -= threads - i;
            throw;
        }
    }
}

KeySearchRun::~KeySearchRun() {
    Cancel();
    Wait();
    Wipe(foundKey, sizeof foundKey);
}

void KeySearchRun::Cancel() {
    cancelled = true;
    stopping = true;
}

void KeySearchRun::Wait() {
    for (std::jthread& thread : threads)
        if (thread.joinable())
            thread.join();
}

std::chrono::nanoseconds KeySearchRun::Since() const {
    return std::chrono::steady_clock::now() - start;
}

KeySearchRun::Progress KeySearchRun::Now() const {
    const Outcome state = outcome.load(std::memory_order_acquire);
    const std::chrono::nanoseconds elapsed =
        state == Outcome::Running ? Since() : std::chrono::nanoseconds(endedAfter.load());
    return {state, tried.load(std::memory_order_relaxed), elapsed};
}

std::uint64_t KeySearchRun::FoundRank() const {
    const std::lock_guard lock(found);
    return foundRank;
}

void KeySearchRun::FoundKey(std::uint8_t (&userKey)[16]) const {
    const std::lock_guard lock(found);
    std::memcpy(userKey, foundKey, sizeof foundKey);
}

std::chrono::nanoseconds KeySearchRun::FoundAfter() const {
    const std::lock_guard lock(found);
    return std::chrono::nanoseconds(foundAfter);
}

void KeySearchRun::Work(const std::stop_token& token) {
    std::uint8_t keys[KeyTrial::MaxKeys][16];
    const auto deadline = start + limits.Time;
    while (!stopping.load(std::memory_order_relaxed) && !token.stop_requested() &&
           std::chrono::steady_clock::now() < deadline) {
        const std::uint64_t from = next.fetch_add(Chunk, std::memory_order_relaxed);
        if (from >= limits.Keys)
            break;
        const std::uint64_t to = limits.Keys - from < Chunk ? limits.Keys : from + Chunk;
        KeyOrder::Walk walk(from);
        for (std::uint64_t at = from; at < to;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(KeyTrial::MaxKeys, to - at));
            walk.Next(keys, n);
            for (std::uint64_t hits = KeyTrial::MatchingKeys(keys, n, first.Plain, first.Cipher);
                 hits != 0; hits &= hits - 1) {
                const auto lane = static_cast<std::size_t>(std::countr_zero(hits));
                Hit(keys[lane], at + lane);
            }
            at += n;
        }
        tried.fetch_add(to - from, std::memory_order_relaxed);
    }
    Wipe(keys, sizeof keys);
    if (working.fetch_sub(1) == 1)
        Finish();
}

void KeySearchRun::Hit(const std::uint8_t (&userKey)[16], std::uint64_t rank) {
    // One block in 2^64 keys matches by chance; where there is a second
    // block, it decides.
    if (second && KeyTrial::MatchingKeys(&userKey, 1, second->Plain, second->Cipher) == 0)
        return;
    const std::lock_guard lock(found);
    if (rank < foundRank) {
        foundRank = rank;
        std::memcpy(foundKey, userKey, sizeof foundKey);
        foundAfter = Since().count();
    }
    stopping = true;
}

void KeySearchRun::Finish() {
    const std::lock_guard lock(found);
    const bool hit = foundRank != UINT64_MAX;
    endedAfter = Since().count();
    outcome.store(hit         ? Outcome::Found
                  : cancelled ? Outcome::Cancelled
                              : Outcome::NotFound,
                  std::memory_order_release);
}
