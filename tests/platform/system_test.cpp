/*
 * Tests the replacing and reading of files in a real temporary directory, and a periodic timer on
 * made-up times. replaceFile() returns 0 or an errno value, while readFile() returns an optional
 * that is empty on failure. The timer gets its times as arguments, so nothing here has to sleep.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/system/files.hpp"
#include "platform/system/periodic_timer.hpp"
#include "support/support.hpp"

namespace zelk::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Files, ReplacingKeepsLinksAndPermissions) {
    const test::TempDir dir;
    test::writeText(dir.file("real"), "old");
    fs::permissions(dir.file("real"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real", dir.file("link"));

    // Replacing the link itself instead of its target would leave "old" in the real file.
    EXPECT_EQ(replaceFile(dir.file("link"), "new"), 0);

    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_EQ(test::readText(dir.file("real")), "new");
    EXPECT_EQ(fs::status(dir.file("real")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Files, AFailedWriteLeavesTheOldFileAndNothingElse) {
    const test::TempDir dir;
    test::writeText(dir.file("work"), "old");

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Just the soft limit drops to 16 bytes; with the hard one kept, the usual limit can be
    // restored.
    const rlimit tiny{16, usual.rlim_max};
    // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, it lets
    // the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    const int result = replaceFile(dir.file("work"), std::string(100, 'x'));
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(result, EFBIG);
    EXPECT_EQ(test::readText(dir.file("work")), "old");
    // One entry means that no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(replaceFile(dir.file("missing/work"), "new"), ENOENT);
    EXPECT_EQ(replaceFile(dir.path(), "new"), EISDIR);
}

TEST(Files, OnlyRegularFilesAreRead) {
    const test::TempDir dir;
    test::writeText(dir.file("empty"), "");
    EXPECT_EQ(readFile(dir.file("empty")), std::vector<uint8_t>{});
    EXPECT_FALSE(readFile(dir.file("missing")));
    EXPECT_FALSE(readFile(dir.path()));
    EXPECT_FALSE(readFile("/dev/zero"));
}

TEST(PeriodicTimer, StaysOnItsGridAndMergesMissedExpiries) {
    const PeriodicTimer::Clock::time_point start;
    PeriodicTimer timer;
    timer.program(start + 10ms, 50ms);

    EXPECT_FALSE(timer.takeExpiry(start + 9ms));
    EXPECT_TRUE(timer.takeExpiry(start + 17ms));
    // The grid is 10, 60, 110 and so on, so taking an expiry late at 17 doesn't move the next to
    // 67. At 300 the five from 60 to 260 count as one, and 310 follows.
    EXPECT_EQ(timer.nextExpiry(), start + 60ms);
    EXPECT_TRUE(timer.takeExpiry(start + 300ms));
    EXPECT_FALSE(timer.takeExpiry(start + 301ms));
    EXPECT_EQ(timer.nextExpiry(), start + 310ms);
}

}  // namespace
}  // namespace zelk::platform
