/*
 * Checks copyContents, which copies a given number of bytes between two open descriptors from
 * their current positions. The parameterized cases pair files and pipes at either end; the later
 * tests make the kernel copy, a read or the target fail. InjectedFaults passes calls to a handler
 * that lets each run or answers in its place, which forces the change from the kernel copy to
 * reading and writing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/linux/file_copy.h"
#include "tests/fs/system_calls.h"
#include "tests/fs/temp_tree.h"

namespace velk::testing {
namespace {

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The first term alone repeats every 256 bytes; the second changes every 512, so that a block
    // copied to the wrong place shows. Byte 0 is 0, for example, while byte 512 is 1.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return bytes;
}

// The kernel copies between regular files; a pipe at either end refuses it,
// which is how these cases reach the read/write path as well.
enum class End { File, Pipe };

struct CopyCase {
    const char* name;
    End source;
    End target;
    std::size_t size;
    std::size_t skipped;  // already read from the source before the copy
};

void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << c.name;
}

class CopyContentsTest : public ::testing::TestWithParam<CopyCase> {
protected:
    TempTree tree;
};

// On a pipe, read reports the end only once the write end is closed; until then this waits.
std::string drain(int fd) {
    std::string all;
    char chunk[65536];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<std::size_t>(got));
    return all;
}

TEST_P(CopyContentsTest, CopiesFromTheCurrentPositionToTheEnd) {
    const CopyCase& c = GetParam();
    const std::string content = pattern(c.size);

    int from = -1;
    std::thread feeder;
    if (c.source == End::File) {
        tree.file("source", content);
        from = open(tree.path("source").c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        from = ends[0];
        // A pipe holds far less than the larger cases, so a write from the test's own thread would
        // block with nobody reading yet.
        feeder = std::thread([write_end = ends[1], &content] {
            const char* data = content.data();
            std::size_t left = content.size();
            while (left > 0) {
                const ssize_t put = write(write_end, data, left);
                if (put <= 0) break;
                data += put;
                left -= static_cast<std::size_t>(put);
            }
            // Without this the source would never come to an end for its reader.
            close(write_end);
        });
    }
    ASSERT_GE(from, 0);
    std::string skipped(c.skipped, '\0');
    // Moves the source's position on, which a pipe cannot undo. When nothing is to be skipped, the
    // read asks for 0 bytes and gets 0.
    ASSERT_EQ(read(from, skipped.data(), skipped.size()), static_cast<ssize_t>(c.skipped));

    bool copied = false;
    std::string arrived;
    if (c.target == End::File) {
        const int to = open(tree.path("copy").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(to, 0);
        // The size is what remains, not the whole: 3 MiB less the 1048581 bytes skipped leaves
        // 2097147.
        copied = copyContents(from, to, c.size - c.skipped);
        close(to);
        arrived = contentOf(tree.path("copy")).value_or("<missing>");
    } else {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        // Has to be reading before the copy starts, or a copy larger than the pipe's capacity
        // would block.
        std::thread reader([&arrived, read_end = ends[0]] { arrived = drain(read_end); });
        copied = copyContents(from, ends[1], c.size - c.skipped);
        // Closed before the join: drain waits for the end of the pipe, and the join would wait for
        // drain.
        close(ends[1]);
        reader.join();
        close(ends[0]);
    }
    if (feeder.joinable()) feeder.join();
    close(from);

    EXPECT_TRUE(copied);
    EXPECT_EQ(arrived.size(), c.size - c.skipped);
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of bytes.
    EXPECT_TRUE(arrived == content.substr(c.skipped)) << "the copy differs from the source's rest";
}

constexpr std::size_t kMiB = 1 << 20;

// The large size is 2621443 bytes, 3 beyond a round 2.5 MiB, so the last piece is a partial one.
// Copying from the end leaves 0 bytes to copy, which must count as success.
INSTANTIATE_TEST_SUITE_P(
    Ends, CopyContentsTest,
    ::testing::Values(CopyCase{"file_to_file_empty", End::File, End::File, 0, 0},
                      CopyCase{"file_to_file_small", End::File, End::File, 17, 0},
                      CopyCase{"file_to_file_large", End::File, End::File, 5 * kMiB / 2 + 3, 0},
                      CopyCase{"file_to_file_from_the_middle", End::File, End::File, 3 * kMiB, kMiB + 5},
                      CopyCase{"file_to_file_from_the_end", End::File, End::File, 4096, 4096},
                      CopyCase{"pipe_to_file_larger_than_the_buffer", End::Pipe, End::File, 5 * kMiB / 2 + 3, 0},
                      CopyCase{"pipe_to_file_from_the_middle", End::Pipe, End::File, 200000, 1000},
                      CopyCase{"file_to_pipe_from_the_middle", End::File, End::Pipe, 5 * kMiB / 2, 12345},
                      CopyCase{"pipe_to_pipe_empty", End::Pipe, End::Pipe, 0, 0}),
    [](const ::testing::TestParamInfo<CopyCase>& instance) { return std::string(instance.param.name); });

// A source and a new, empty target, both closed on destruction before the tree goes. A constructor
// cannot use ASSERT, so each test checks the descriptors itself.
struct Opened {
    TempTree tree;
    int from = -1;
    int to = -1;
    Opened(const std::string& content) {
        tree.file("source", content);
        from = open(tree.path("source").c_str(), O_RDONLY | O_CLOEXEC);
        to = open(tree.path("copy").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    ~Opened() {
        close(to);
        close(from);
    }
};

// Some file systems answer the kernel copy with 0 where they cannot do it:
// the copy carries on by reading, from where the kernel stopped.
TEST(CopyContents, KernelCopyThatStopsShortIsCarriedOnByReading) {
    const std::string content = pattern(3 * kMiB + 11);
    Opened files(content);
    ASSERT_GE(files.from, 0);
    ASSERT_GE(files.to, 0);
    int kernelCalls = 0;
    {
        // The first kernel copy is the test's own below and runs; the next comes from copyContents
        // and is answered with 0.
        InjectedFaults faults([&](Call call, int fd) {
            if (call != Call::KernelCopy || fd != files.from) return kRun;
            return ++kernelCalls == 1 ? kRun : kEndOfFile;
        });
        // The first call is cut to one chunk by asking for less than all.
        ASSERT_EQ(copy_file_range(files.from, nullptr, files.to, nullptr, kMiB, 0), static_cast<ssize_t>(kMiB));
        EXPECT_TRUE(copyContents(files.from, files.to, content.size() - kMiB));
    }
    // One call here and one in copyContents: after the answer 0 the kernel is not asked again.
    EXPECT_EQ(kernelCalls, 2);
    EXPECT_TRUE(contentOf(files.tree.path("copy")) == content) << "the copy differs from the source";
}

// Fewer bytes than asked for is a failure, however the copy got there: the
// source ends early for the kernel, or for a read.
TEST(CopyContents, SourceShorterThanTheSizeFailsTheCopy) {
    const std::string content = pattern(kMiB + 5);
    for (const bool kernel : {true, false}) {
        SCOPED_TRACE(kernel ? "kernel copy" : "read and write");
        Opened files(content);
        ASSERT_GE(files.from, 0);
        ASSERT_GE(files.to, 0);
        InjectedFaults faults(
            [&](Call call, int) { return call == Call::KernelCopy && !kernel ? failWith(ENOSYS) : kRun; });
        // One byte more than the source has: everything there is gets copied, and the result must
        // still be false.
        EXPECT_FALSE(copyContents(files.from, files.to, content.size() + 1));
    }
}

TEST(CopyContents, ReadThatFailsFailsTheCopy) {
    Opened files(pattern(kMiB));
    ASSERT_GE(files.from, 0);
    ASSERT_GE(files.to, 0);
    int reads = 0;
    // The kernel copy is refused to force reading. The first read is interrupted and the second
    // fails for good, so a count of 2 also shows that a real error is not retried.
    InjectedFaults faults([&](Call call, int fd) {
        if (call == Call::KernelCopy) return failWith(EXDEV);
        if (call != Call::Read || fd != files.from) return kRun;
        return ++reads == 1 ? failWith(EINTR) : failWith(EIO);
    });
    EXPECT_FALSE(copyContents(files.from, files.to, kMiB));
    EXPECT_EQ(reads, 2) << "an interrupted read is tried again";
}

// A target that takes no data fails the copy on either path.
TEST(CopyContents, TargetThatRefusesDataFailsTheCopy) {
    TempTree tree;
    tree.file("source", pattern(100000));
    struct Target {
        const char* what;
        const char* path;
        int flags;
    };
    // Kept in a variable because Target holds only the pointer, which must stay valid through the
    // loop.
    const std::string readOnly = tree.path("read-only");
    tree.file("read-only", "");
    for (const Target& target : {Target{"full device", "/dev/full", O_WRONLY},
                                 Target{"file opened for reading only", readOnly.c_str(), O_RDONLY}}) {
        SCOPED_TRACE(target.what);
        const int from = open(tree.path("source").c_str(), O_RDONLY | O_CLOEXEC);
        const int to = open(target.path, target.flags | O_CLOEXEC);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        EXPECT_FALSE(copyContents(from, to, 100000));
        close(to);
        close(from);
    }
}

}  // namespace
}  // namespace velk::testing
