// Kolvane's Encrypt and Decrypt of 64 MiB on every path this processor has,
// side by side with the IDEA of the libraries that are installed (Botan 2,
// Crypto++, libgcrypt), in one process on the same buffers and key; then a
// table of medians and ratios.
//
// Usual Google Benchmark flags work; by default every benchmark runs 9 times
// for at least 0.2 s each, in random order so that a noisy neighbour spreads
// over all of them.

#include "CipherLoops.h"
#include "cipher/IDEABlocks.h"

#include <benchmark/benchmark.h>

#if defined(KOLVANE_PEER_BOTAN)
#include <botan/block_cipher.h>
#endif
#if defined(KOLVANE_PEER_CRYPTOPP)
#include <cryptopp/idea.h>
#include <cryptopp/modes.h>
#endif
#if defined(KOLVANE_PEER_GCRYPT)
#include <gcrypt.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using IDEABlocks::Path;

namespace {

constexpr std::size_t Size = 64 << 20;
constexpr std::uint8_t UserKey[16] = {0x2b, 0xd6, 0x45, 0x9f, 0x82, 0xc5, 0xb3, 0x00,
                                      0x95, 0x2c, 0x49, 0x10, 0x48, 0x81, 0xff, 0x48};

// The plaintext, its ciphertext, and room for the peers' output.
struct Buffers {
    std::vector<std::uint8_t> plain, cipher, out;
};

IDEAKey& Key() {
    static IDEAKey key;
    static const bool set = [] {
        std::memcpy(key.UserKey, UserKey, 16);
        key.ExpandKey();
        return true;
    }();
    (void)set;
    return key;
}

Buffers& Data() {
    static Buffers data = [] {
        Buffers b;
        b.plain.resize(Size);
        std::mt19937 rng(1);
        for (auto& byte : b.plain)
            byte = static_cast<std::uint8_t>(rng());
        b.cipher.resize(Size);
        IDEABlocks::CipherBlocks(b.plain.data(), b.cipher.data(), Size / 8, Key().EncryptSubkeys());
        b.out.assign(Size, 0); // touched once, so no benchmark pays for new pages
        return b;
    }();
    return data;
}

// One implementation's operation, as it appears in the table.
struct Entry {
    std::string name; // the benchmark's
    std::string label;
    bool encrypt;
};
std::vector<Entry> entries;

void Register(const std::string& label, bool encrypt, std::function<void(benchmark::State&)> body) {
    const std::string name = label + (encrypt ? "/Encrypt" : "/Decrypt");
    entries.push_back({name, label, encrypt});
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
        body(state);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Size));
    })->Unit(benchmark::kMillisecond);
}

std::string KolvaneLabel(Path path) {
    std::string label = std::string("Kolvane ") + IDEABlocks::PathName(path);
    if (path == IDEABlocks::BestPath())
        label += " *";
    return label;
}

void RegisterKolvane(Path path) {
    const std::string label = KolvaneLabel(path);
    Register(label, true, [path](benchmark::State& state) {
        IDEABlocks::ForcePath(path);
        IDEAEngine engine(&Key());
        EncryptLoop(state, engine, Data().plain.data(), static_cast<std::uint32_t>(Size));
        state.SetLabel(IDEABlocks::PathName(IDEABlocks::ActivePath()));
        IDEABlocks::ForcePath(IDEABlocks::BestPath());
    });
    Register(label, false, [path](benchmark::State& state) {
        IDEABlocks::ForcePath(path);
        IDEAEngine engine(&Key());
        DecryptLoop(state, engine, Data().plain.data(), static_cast<std::uint32_t>(Size));
        state.SetLabel(IDEABlocks::PathName(IDEABlocks::ActivePath()));
        IDEABlocks::ForcePath(IDEABlocks::BestPath());
    });
}

// For comparison only, not in the goals: Encrypt into new pages from the
// kernel every call, as in a program that calls it once, or where malloc maps
// every array of this size afresh (glibc's default). On a virtual machine
// like this one, first touching 64 MiB can cost more than enciphering it.
void RegisterFreshPages() {
    const std::string label = KolvaneLabel(IDEABlocks::BestPath()) + ", fresh pages";
    Register(label, true, [](benchmark::State& state) {
        IDEAEngine engine(&Key());
        for (auto _ : state) {
            {
                IDEACipher cipher;
                engine.Encrypt(reinterpret_cast<const char*>(Data().plain.data()), cipher,
                               static_cast<std::uint32_t>(Size));
                benchmark::DoNotOptimize(cipher.Buf);
                benchmark::ClobberMemory();
                state.PauseTiming();
            }
#if defined(__GLIBC__)
            malloc_trim(0); // gives the array's pages back to the kernel
#endif
            state.ResumeTiming();
        }
    });
}

// Checks a peer's ciphertext against Kolvane's before it is timed.
[[maybe_unused]] bool Agrees(const char* peer) {
    if (std::memcmp(Data().out.data(), Data().cipher.data(), Size) == 0)
        return true;
    std::printf("%s gives another ciphertext; left out\n", peer);
    return false;
}

#if defined(KOLVANE_PEER_BOTAN)
// idea belongs to main: Botan's allocator may be gone by the time static
// objects are destroyed.
void RegisterBotan(Botan::BlockCipher* idea) {
    if (!idea)
        return;
    idea->set_key(UserKey, sizeof UserKey);
    idea->encrypt_n(Data().plain.data(), Data().out.data(), Size / 8);
    if (!Agrees("Botan 2"))
        return;
    const std::string label = "Botan 2 (" + idea->provider() + ")";
    Register(label, true, [idea](benchmark::State& state) {
        for (auto _ : state) {
            idea->encrypt_n(Data().plain.data(), Data().out.data(), Size / 8);
            benchmark::ClobberMemory();
        }
    });
    Register(label, false, [idea](benchmark::State& state) {
        for (auto _ : state) {
            idea->decrypt_n(Data().cipher.data(), Data().out.data(), Size / 8);
            benchmark::ClobberMemory();
        }
    });
}
#endif

#if defined(KOLVANE_PEER_CRYPTOPP)
void RegisterCryptopp() {
    static CryptoPP::ECB_Mode<CryptoPP::IDEA>::Encryption encryption(UserKey, sizeof UserKey);
    static CryptoPP::ECB_Mode<CryptoPP::IDEA>::Decryption decryption(UserKey, sizeof UserKey);
    encryption.ProcessData(Data().out.data(), Data().plain.data(), Size);
    if (!Agrees("Crypto++"))
        return;
    Register("Crypto++", true, [](benchmark::State& state) {
        for (auto _ : state) {
            encryption.ProcessData(Data().out.data(), Data().plain.data(), Size);
            benchmark::ClobberMemory();
        }
    });
    Register("Crypto++", false, [](benchmark::State& state) {
        for (auto _ : state) {
            decryption.ProcessData(Data().out.data(), Data().cipher.data(), Size);
            benchmark::ClobberMemory();
        }
    });
}
#endif

#if defined(KOLVANE_PEER_GCRYPT)
void RegisterGcrypt() {
    if (!gcry_check_version(nullptr))
        return;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    static gcry_cipher_hd_t handle; // lives as long as the process
    if (gcry_cipher_open(&handle, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0) != 0 ||
        gcry_cipher_setkey(handle, UserKey, sizeof UserKey) != 0) {
        std::printf("libgcrypt has no IDEA; left out\n");
        return;
    }
    gcry_cipher_encrypt(handle, Data().out.data(), Size, Data().plain.data(), Size);
    if (!Agrees("libgcrypt"))
        return;
    Register("libgcrypt", true, [](benchmark::State& state) {
        for (auto _ : state) {
            gcry_cipher_encrypt(handle, Data().out.data(), Size, Data().plain.data(), Size);
            benchmark::ClobberMemory();
        }
    });
    Register("libgcrypt", false, [](benchmark::State& state) {
        for (auto _ : state) {
            gcry_cipher_decrypt(handle, Data().out.data(), Size, Data().cipher.data(), Size);
            benchmark::ClobberMemory();
        }
    });
}
#endif

// The console output as usual, and the medians kept for the table (or the
// single run's figure when there is just one repetition).
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median, single; // bytes per second by benchmark name

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[run.run_name.function_name] = rate->second.value;
            else if (run.run_type == Run::RT_Iteration)
                single[run.run_name.function_name] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// 0 when the benchmark did not run.
double MedianOf(const TableReporter& reporter, const std::string& label, bool encrypt) {
    const std::string name = label + (encrypt ? "/Encrypt" : "/Decrypt");
    if (const auto found = reporter.median.find(name); found != reporter.median.end())
        return found->second;
    if (const auto found = reporter.single.find(name); found != reporter.single.end())
        return found->second;
    return 0;
}

std::vector<std::string> PeerLabels() {
    std::vector<std::string> peers;
    for (const Entry& e : entries) {
        if (e.encrypt && e.label.rfind("Kolvane", 0) != 0)
            peers.push_back(e.label);
    }
    return peers;
}

void PrintTable(const TableReporter& reporter) {
    const auto peers = PeerLabels();
    for (const bool encrypt : {true, false}) {
        std::printf("\n%-34s %10s", encrypt ? "Encrypt, 64 MiB" : "Decrypt, 64 MiB", "MB/s");
        for (const auto& peer : peers)
            std::printf("  %18.18s", ("vs " + peer).c_str());
        std::printf("\n");
        for (const Entry& e : entries) {
            if (e.encrypt != encrypt)
                continue;
            const double rate = MedianOf(reporter, e.label, encrypt);
            if (rate == 0)
                continue;
            std::printf("%-34s %10.1f", e.label.c_str(), rate / 1e6);
            for (const auto& peer : peers) {
                const double base = MedianOf(reporter, peer, encrypt);
                if (base > 0)
                    std::printf("  %17.2fx", rate / base);
                else
                    std::printf("  %18s", "-");
            }
            std::printf("\n");
        }
    }
    std::printf("\nMedians of the runs, single thread, the same buffers and key for all. * marks "
                "the path the dispatch chose on this processor (%s).\n",
                IDEABlocks::PathName(IDEABlocks::BestPath()));
}

// "met", "NOT met", or why it cannot be told.
void PrintGoal(const TableReporter& reporter, Path path, const std::string& peer, double factor) {
    if (!IDEABlocks::Supported(path)) {
        std::printf("  %s vs %s: path not available here\n", IDEABlocks::PathName(path),
                    peer.c_str());
        return;
    }
    const std::string label = KolvaneLabel(path);
    bool met = true;
    std::printf("  %-9s >= %.0fx %-20s", IDEABlocks::PathName(path), factor, peer.c_str());
    for (const bool encrypt : {true, false}) {
        const double base = MedianOf(reporter, peer, encrypt);
        const double ratio = base > 0 ? MedianOf(reporter, label, encrypt) / base : 0;
        met = met && ratio >= factor;
        std::printf("  %s %.2fx", encrypt ? "Encrypt" : "Decrypt", ratio);
    }
    std::printf("  %s\n", met ? "met" : "NOT met");
}

void PrintGoals(const TableReporter& reporter) {
    std::printf("\nGoals\n");
    if (PeerLabels().empty())
        std::printf("  none of Botan 2, Crypto++, libgcrypt is installed: nothing to compare with "
                    "(scripts/install-deps.sh bench)\n");
    for (const auto& peer : PeerLabels()) {
        if (peer.rfind("Botan", 0) == 0) {
            PrintGoal(reporter, Path::AVX512, peer, 4);
            PrintGoal(reporter, Path::AVX2, peer, 2);
        } else {
            PrintGoal(reporter, Path::Portable, peer, 1);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Encrypt and Decrypt allocate their 64 MiB array on every call. From the
    // heap rather than as fresh pages of the kernel, the array is the memory
    // the previous call gave back, already mapped, as the peers' output buffer
    // is; the cost of mapping new pages belongs to the machine, not the cipher.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif

    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=9";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string minTime = "--benchmark_min_time=0.2";
    args.insert(args.begin() + 1,
                {repetitions.data(), interleave.data(), aggregates.data(), minTime.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    for (const Path path : {Path::AVX512, Path::AVX2, Path::SSE2, Path::Portable}) {
        if (IDEABlocks::Supported(path))
            RegisterKolvane(path);
    }
#if defined(KOLVANE_PEER_BOTAN)
    const auto botan = Botan::BlockCipher::create("IDEA");
    RegisterBotan(botan.get());
#endif
#if defined(KOLVANE_PEER_CRYPTOPP)
    RegisterCryptopp();
#endif
#if defined(KOLVANE_PEER_GCRYPT)
    RegisterGcrypt();
#endif
    RegisterFreshPages();

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter);
    PrintGoals(reporter);
    return 0;
}
