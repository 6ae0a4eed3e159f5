// Kolvane's Encrypt and Decrypt of 64 MiB on every path this processor has,
// side by side with the IDEA of the libraries that are installed (Botan 2,
// Crypto++, libgcrypt), in one process on the same buffers and key; then a
// table of medians and ratios. Once with memory that is already mapped, and
// once with a fresh array for every call, as a caller of Encrypt gets it.
// Then CBC encryption of 1 MiB, one block after another, against the peers'
// CBC. Every row gives its cycles per byte or per block beside its rate, from
// the clock measured around it (Cycles.h).
//
// Usual Google Benchmark flags work; by default every benchmark runs 9 times
// for at least 0.2 s each, in random order so that a noisy neighbour spreads
// over all of them.

#include "BenchMain.h"
#include "CipherLoops.h"
#include "cipher/IDEABlocks.h"

#include <benchmark/benchmark.h>

#if defined(KOLVANE_PEER_BOTAN)
#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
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

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    bool fresh;
};
std::vector<Entry> entries;

const std::string FreshSuffix = ", fresh";

std::string Name(const std::string& label, bool encrypt, bool fresh) {
    return label + (fresh ? FreshSuffix : "") + (encrypt ? "/Encrypt" : "/Decrypt");
}

void Register(const std::string& label, bool encrypt, bool fresh,
              std::function<void(benchmark::State&)> body) {
    const std::string name = Name(label, encrypt, fresh);
    entries.push_back({name, label, encrypt, fresh});
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
        body(state);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Size));
    })->Unit(benchmark::kMillisecond);
}

std::string KolvaneLabel(Path path) {
    std::string label = std::string("Kolvane ") + path->Name;
    if (path == IDEABlocks::BestPath())
        label += " *";
    return label;
}

// While it lives, arrays of 64 MiB are fresh mappings of the kernel, which
// new[] gives back to it on delete[]: glibc's default, which main turns off
// for the rows with mapped memory. Counts the page faults meanwhile.
class FreshArrays {
public:
    explicit FreshArrays(benchmark::State& state) : state(state), faultsBefore(PageFaults()) {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        malloc_trim(0); // or new[] would find the earlier rows' memory free in the heap
#endif
    }
    ~FreshArrays() {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
        if (state.iterations() > 0)
            state.counters["faults"] = static_cast<double>(PageFaults() - faultsBefore) /
                                       static_cast<double>(state.iterations());
    }
    FreshArrays(const FreshArrays&) = delete;
    FreshArrays& operator=(const FreshArrays&) = delete;

private:
    static long PageFaults() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }
    benchmark::State& state;
    long faultsBefore;
};

void RegisterKolvane(Path path, bool fresh) {
    const std::string label = KolvaneLabel(path);
    for (const bool encrypt : {true, false}) {
        Register(label, encrypt, fresh, [path, encrypt, fresh](benchmark::State& state) {
            IDEABlocks::ForcePath(path);
            IDEAEngine engine(&Key());
            {
                std::optional<FreshArrays> arrays;
                if (fresh)
                    arrays.emplace(state);
                const auto len = static_cast<std::uint32_t>(Size);
                if (encrypt)
                    EncryptLoop(state, engine, Data().plain.data(), len);
                else
                    DecryptLoop(state, engine, Data().plain.data(), len);
            }
            state.SetLabel(IDEABlocks::ActivePath()->Name);
            IDEABlocks::ForcePath(IDEABlocks::BestPath());
        });
    }
}

// A peer's encryption or decryption of Size bytes into out.
using PeerOperation = std::function<void(std::uint8_t* out)>;

// Into the mapped output buffer, and into a fresh new[] array each call.
void RegisterPeer(const std::string& label, PeerOperation encrypt, PeerOperation decrypt) {
    for (const bool isEncrypt : {true, false}) {
        const PeerOperation operation = isEncrypt ? encrypt : decrypt;
        Register(label, isEncrypt, false, [operation](benchmark::State& state) {
            CyclesLoop(state, "cycles/B", Size, [&] {
                operation(Data().out.data());
                benchmark::ClobberMemory();
            });
        });
        Register(label, isEncrypt, true, [operation](benchmark::State& state) {
            const FreshArrays arrays(state);
            CyclesLoop(state, "cycles/B", Size, [&] {
                const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[Size]);
                operation(out.get());
                benchmark::DoNotOptimize(out.get());
                benchmark::ClobberMemory();
            });
        });
    }
}

// Checks a peer's ciphertext against Kolvane's before it is timed.
[[maybe_unused]] bool Agrees(const char* peer) {
    if (std::memcmp(Data().out.data(), Data().cipher.data(), Size) == 0)
        return true;
    std::printf("%s gives another ciphertext; left out\n", peer);
    return false;
}

// CBC encryption of CbcSize bytes of the plaintext under Iv into out, and
// the rows that time it: one block after another, a hundredth of ECB's rate,
// so 1 MiB keeps a run short.
constexpr std::size_t CbcSize = 1 << 20;
constexpr std::uint8_t Iv[8] = {0x6a, 0x09, 0xe6, 0x67, 0xbb, 0x67, 0xae, 0x85};
std::vector<std::string> cbcLabels;

std::string CbcName(const std::string& label) {
    return label + "/EncryptCBC";
}

// Kolvane's, once, as the reference the peers' must agree with.
const std::vector<std::uint8_t>& CbcCipher() {
    static const std::vector<std::uint8_t> cipher = [] {
        IDEAEngine engine(&Key());
        IDEACipher out;
        engine.EncryptCBC(reinterpret_cast<const char*>(Data().plain.data()), out,
                          static_cast<std::uint32_t>(CbcSize), Iv);
        return std::vector<std::uint8_t>(out.Buf, out.Buf + out.Len);
    }();
    return cipher;
}

void RegisterCbc(const std::string& label, PeerOperation encrypt) {
    std::vector<std::uint8_t> out(CbcSize);
    encrypt(out.data());
    if (out != CbcCipher()) {
        std::printf("%s gives another CBC ciphertext; left out\n", label.c_str());
        return;
    }
    cbcLabels.push_back(label);
    benchmark::RegisterBenchmark(CbcName(label).c_str(), [encrypt](benchmark::State& state) {
        std::vector<std::uint8_t> out(CbcSize);
        CyclesLoop(state, "cycles/block", CbcSize / 8, [&] {
            encrypt(out.data());
            benchmark::ClobberMemory();
        });
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CbcSize));
    })->Unit(benchmark::kMillisecond);
}

void RegisterKolvaneCbc() {
    RegisterCbc("Kolvane", [](std::uint8_t* out) {
        // EncryptCBC fills a container of its own, as the picture window's
        // does; the copy to out (a hundredth of its time) lets the row be
        // checked like the peers'.
        static IDEACipher cipher;
        IDEAEngine engine(&Key());
        engine.EncryptCBC(reinterpret_cast<const char*>(Data().plain.data()), cipher,
                          static_cast<std::uint32_t>(CbcSize), Iv);
        std::memcpy(out, cipher.Buf, CbcSize);
    });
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
    RegisterPeer(
        "Botan 2 (" + idea->provider() + ")",
        [idea](std::uint8_t* out) { idea->encrypt_n(Data().plain.data(), out, Size / 8); },
        [idea](std::uint8_t* out) { idea->decrypt_n(Data().cipher.data(), out, Size / 8); });
}

// cbc, too, belongs to main. It enciphers in place, so the plaintext is
// copied in first (a hundredth of its time).
void RegisterBotanCbc(Botan::Cipher_Mode* cbc) {
    if (!cbc)
        return;
    cbc->set_key(UserKey, sizeof UserKey);
    RegisterCbc("Botan 2 (" + cbc->provider() + ")", [cbc](std::uint8_t* out) {
        std::memcpy(out, Data().plain.data(), CbcSize);
        cbc->start(Iv, sizeof Iv);
        cbc->process(out, CbcSize);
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
    RegisterPeer(
        "Crypto++",
        [](std::uint8_t* out) { encryption.ProcessData(out, Data().plain.data(), Size); },
        [](std::uint8_t* out) { decryption.ProcessData(out, Data().cipher.data(), Size); });

    static CryptoPP::CBC_Mode<CryptoPP::IDEA>::Encryption cbc(UserKey, sizeof UserKey, Iv);
    RegisterCbc("Crypto++", [](std::uint8_t* out) {
        cbc.Resynchronize(Iv);
        cbc.ProcessData(out, Data().plain.data(), CbcSize);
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
    RegisterPeer(
        "libgcrypt",
        [](std::uint8_t* out) {
            gcry_cipher_encrypt(handle, out, Size, Data().plain.data(), Size);
        },
        [](std::uint8_t* out) {
            gcry_cipher_decrypt(handle, out, Size, Data().cipher.data(), Size);
        });

    static gcry_cipher_hd_t cbc;
    if (gcry_cipher_open(&cbc, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_CBC, 0) != 0 ||
        gcry_cipher_setkey(cbc, UserKey, sizeof UserKey) != 0)
        return;
    RegisterCbc("libgcrypt", [](std::uint8_t* out) {
        gcry_cipher_setiv(cbc, Iv, sizeof Iv);
        gcry_cipher_encrypt(cbc, out, CbcSize, Data().plain.data(), CbcSize);
    });
}
#endif

// The console output as usual, and the medians kept for the table (or the
// single run's figure when there is just one repetition).
class TableReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double rate = 0;   // bytes per second
        double cycles = 0; // per byte, or per block for CBC
    };
    std::map<std::string, Figures> median, single; // by benchmark name

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end())
                continue;
            Figures figures{rate->second.value, 0};
            for (const char* name : {"cycles/B", "cycles/block"})
                if (const auto c = run.counters.find(name); c != run.counters.end())
                    figures.cycles = c->second.value;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[run.run_name.function_name] = figures;
            else if (run.run_type == Run::RT_Iteration)
                single[run.run_name.function_name] = figures;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Zeros when the benchmark did not run.
    Figures Of(const std::string& name) const {
        if (const auto found = median.find(name); found != median.end())
            return found->second;
        if (const auto found = single.find(name); found != single.end())
            return found->second;
        return {};
    }
};

// 0 when the benchmark did not run.
double MedianOf(const TableReporter& reporter, const std::string& label, bool encrypt, bool fresh) {
    return reporter.Of(Name(label, encrypt, fresh)).rate;
}

std::vector<std::string> PeerLabels() {
    std::vector<std::string> peers;
    for (const Entry& e : entries) {
        if (e.encrypt && !e.fresh && e.label.rfind("Kolvane", 0) != 0)
            peers.push_back(e.label);
    }
    return peers;
}

void PrintTable(const TableReporter& reporter) {
    const auto peers = PeerLabels();
    for (const bool fresh : {false, true}) {
        for (const bool encrypt : {true, false}) {
            const std::string title = std::string(encrypt ? "Encrypt" : "Decrypt") +
                                      (fresh ? ", 64 MiB, fresh arrays" : ", 64 MiB");
            std::printf("\n%-34s %10s %9s", title.c_str(), "MB/s", "cycles/B");
            for (const auto& peer : peers)
                std::printf("  %18.18s", ("vs " + peer).c_str());
            std::printf("\n");
            for (const Entry& e : entries) {
                if (e.encrypt != encrypt || e.fresh != fresh)
                    continue;
                const auto figures = reporter.Of(Name(e.label, encrypt, fresh));
                const double rate = figures.rate;
                if (rate == 0)
                    continue;
                std::printf("%-34s %10.1f %9.3f", e.label.c_str(), rate / 1e6, figures.cycles);
                for (const auto& peer : peers) {
                    const double base = MedianOf(reporter, peer, encrypt, fresh);
                    if (base > 0)
                        std::printf("  %17.2fx", rate / base);
                    else
                        std::printf("  %18s", "-");
                }
                std::printf("\n");
            }
        }
    }

    std::printf("\n%-34s %10s %12s", "CBC encryption, 1 MiB", "MB/s", "cycles/block");
    for (const auto& peer : cbcLabels)
        if (peer != "Kolvane")
            std::printf("  %18.18s", ("vs " + peer).c_str());
    std::printf("\n");
    for (const auto& label : cbcLabels) {
        const auto figures = reporter.Of(CbcName(label));
        if (figures.rate == 0)
            continue;
        std::printf("%-34s %10.1f %12.1f", label.c_str(), figures.rate / 1e6, figures.cycles);
        for (const auto& peer : cbcLabels) {
            if (peer == "Kolvane")
                continue;
            const double base = reporter.Of(CbcName(peer)).rate;
            if (base > 0)
                std::printf("  %17.2fx", figures.rate / base);
            else
                std::printf("  %18s", "-");
        }
        std::printf("\n");
    }

    std::printf("\nMedians of the runs, single thread, the same buffers and key for all. * marks "
                "the path the dispatch chose on this processor (%s). Cycles from the clock "
                "measured by a chain of additions around each run.\n",
                IDEABlocks::BestPath()->Name);
}

// "met", "NOT met", or why it cannot be told.
void PrintGoal(const TableReporter& reporter, const char* pathName, const std::string& peer,
               double factor, bool fresh = false) {
    const Path path = IDEABlocks::PathNamed(pathName);
    if (path == nullptr || !IDEABlocks::Supported(path)) {
        std::printf("  %s vs %s: path not available here\n", pathName, peer.c_str());
        return;
    }
    const std::string label = KolvaneLabel(path);
    bool met = true;
    std::printf("  %-9s >= %.1fx %-28s", path->Name, factor,
                (peer + (fresh ? FreshSuffix : "")).c_str());
    for (const bool encrypt : {true, false}) {
        const double base = MedianOf(reporter, peer, encrypt, fresh);
        const double ratio = base > 0 ? MedianOf(reporter, label, encrypt, fresh) / base : 0;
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
            PrintGoal(reporter, "AVX-512BW", peer, 4);
            PrintGoal(reporter, "AVX2", peer, 2);
            PrintGoal(reporter, "AVX2", peer, 3.5, true);
        } else {
            PrintGoal(reporter, "portable", peer, 1);
        }
    }
    for (const auto& peer : cbcLabels) {
        if (peer.rfind("Botan", 0) != 0)
            continue;
        const double base = reporter.Of(CbcName(peer)).rate;
        const double ratio = base > 0 ? reporter.Of(CbcName("Kolvane")).rate / base : 0;
        std::printf("  EncryptCBC >= 1.5x %-28s  %.2fx  %s\n", peer.c_str(), ratio,
                    ratio >= 1.5 ? "met" : "NOT met");
    }
}

} // namespace

int main(int argc, char** argv) {
    // Encrypt and Decrypt allocate their 64 MiB array on every call; from the
    // heap it is already mapped, as the peers' output buffer is. The fresh rows
    // put glibc's own threshold back while they run.
    StartBenchmarks(argc, argv, 9);

    for (const Path path : IDEABlocks::Paths()) {
        if (IDEABlocks::Supported(path))
            RegisterKolvane(path, false);
    }
    // The widest paths once more into fresh arrays, where the goals compare them.
    for (const char* name : {"AVX-512BW", "AVX2"}) {
        const Path path = IDEABlocks::PathNamed(name);
        if (path != nullptr && IDEABlocks::Supported(path))
            RegisterKolvane(path, true);
    }
    RegisterKolvaneCbc();
#if defined(KOLVANE_PEER_BOTAN)
    const auto botan = Botan::BlockCipher::create("IDEA");
    RegisterBotan(botan.get());
    const auto botanCbc = Botan::Cipher_Mode::create("IDEA/CBC/NoPadding", Botan::ENCRYPTION);
    RegisterBotanCbc(botanCbc.get());
#endif
#if defined(KOLVANE_PEER_CRYPTOPP)
    RegisterCryptopp();
#endif
#if defined(KOLVANE_PEER_GCRYPT)
    RegisterGcrypt();
#endif

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter);
    PrintGoals(reporter);
    return 0;
}
