#include "cipher/CoreDumps.h"
#include "cipher/IDEAKey.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

struct Crash {
    bool dumped = false;        // the kernel says it wrote a core
    std::vector<char> coreFile; // what the folder's core file holds, if any
};

constexpr char UserKey[] = "Kolvane core key";

// A child that makes a key in the folder dir, allows cores of any size and
// aborts; forbid says whether it calls ForbidCoreDumps first. The parent
// computes the subkeys only afterwards, so that no copy of them is in the
// child from the start.
Crash CrashWithKey(const fs::path& dir, bool forbid) {
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(2);
        rlimit limit{};
        getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
        if (forbid)
            ForbidCoreDumps();
        IDEAKey key;
        std::memcpy(key.UserKey, UserKey, 16);
        key.ExpandKey();
        std::abort();
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    Crash crash;
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended with " << WEXITSTATUS(status);
    crash.dumped = WIFSIGNALED(status) && WCOREDUMP(status);
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        crash.coreFile.assign(std::istreambuf_iterator<char>(file), {});
        fs::remove(entry.path());
    }
    return crash;
}

// Whether the core holds the encryption subkeys of UserKey.
bool HoldsTheKey(const std::vector<char>& core) {
    IDEAKey key;
    std::memcpy(key.UserKey, UserKey, 16);
    key.ExpandKey();
    const auto* begin = reinterpret_cast<const char*>(key.EncryptKey);
    return std::search(core.begin(), core.end(), begin, begin + sizeof key.EncryptKey) !=
           core.end();
}

} // namespace

TEST(CoreDumps, ACrashAfterForbidCoreDumpsWritesNoCoreWithTheKey) {
    if (Sanitized())
        GTEST_SKIP() << "the sanitizers keep processes from writing cores";
    const fs::path dir = fs::temp_directory_path() / ("kolvane-core-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The check itself: a child that does not call it leaves its key in a core.
    const Crash allowed = CrashWithKey(dir, false);
    if (!allowed.dumped || allowed.coreFile.empty()) {
        fs::remove_all(dir);
        GTEST_SKIP() << "this system writes no core into the crashing process's folder "
                        "(/proc/sys/kernel/core_pattern), so none can be looked at";
    }
    EXPECT_TRUE(HoldsTheKey(allowed.coreFile));

    const Crash forbidden = CrashWithKey(dir, true);
    EXPECT_FALSE(forbidden.dumped);
    EXPECT_TRUE(forbidden.coreFile.empty());
    EXPECT_FALSE(HoldsTheKey(forbidden.coreFile));
    fs::remove_all(dir);
}
