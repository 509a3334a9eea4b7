/*
 * Runs the size-limited file readers on real files, folders, pipes and devices. readFileBytes()
 * and readTextFile() return the whole file or fail when it is over the limit, while
 * readTextFileStart() cuts it there and tells through `whole` whether that was everything. A
 * failure can be had as a FileReadFault, as a message, or as neither.
 */
#include "archive/FileRead.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using romp::FileReadFault;
using Bytes = std::vector<std::uint8_t>;

TEST(FileRead, ReadsWholeFilesUpToTheLimit) {
    romptest::TempDir dir;
    const Bytes bytes = romptest::randomBytes(3000000, 7); // more than one read chunk
    romptest::writeFile(dir / "big", bytes);
    romptest::writeFile(dir / "empty", {});
    std::string error;
    // Preset to another value, so the check for None below shows that a success sets it.
    FileReadFault fault = FileReadFault::TooLarge;
    // The limit is inclusive: 3000000 bytes pass with a limit of 3000000, and the empty file below
    // passes with 0.
    auto got = romp::readFileBytes(dir / "big", bytes.size(), &error, &fault);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(*got, bytes);
    EXPECT_EQ(fault, FileReadFault::None);
    got = romp::readFileBytes(dir / "empty", 0, &error);
    ASSERT_TRUE(got) << error;
    EXPECT_TRUE(got->empty());
#ifdef __linux__
    // A regular file whose size says 0 whatever it holds is read to its end all the same.
    ASSERT_EQ(std::filesystem::file_size("/proc/self/status"), 0u);
    // The reported size cannot serve as the length here, so the reader has to go on until the file
    // ends.
    const auto status = romp::readTextFile("/proc/self/status", 1 << 20, &error);
    ASSERT_TRUE(status) << error;
    EXPECT_EQ(status->rfind("Name:", 0), 0u) << *status;
    EXPECT_GT(status->size(), 100u);
#endif
}

TEST(FileRead, BrokenInputsFailWithTheirReason) {
    romptest::TempDir dir;
    romptest::writeText(dir / "eleven", "hello world");
    fs::create_directory(dir / "folder");
    // A sparse file far beyond any limit: refused from its size alone, before any byte is read.
    {
        romptest::writeFile(dir / "huge", {});
        fs::resize_file(dir / "huge", std::uintmax_t{5} << 30);
    }
    struct Case {
        fs::path path;
        std::uintmax_t limit;
        FileReadFault fault;
        std::string reason; // the end of the message
    };
    std::vector<Case> cases = {
        {dir / "missing", 100, FileReadFault::Missing, ": no such file"},
        {dir / "folder", 100, FileReadFault::NotRegular, ": it is a folder, not a file"},
        {dir / "eleven", 10, FileReadFault::TooLarge, ": it is 11 bytes long; at most 10 are accepted"},
        {dir / "huge", 1u << 20, FileReadFault::TooLarge,
         ": it is 5368709120 bytes long; at most 1048576 are accepted"},
    };
#ifndef _WIN32
    // Opening a pipe without a writer can block, and /dev/zero has no end, so both must be refused
    // by their type; their size would not give them away.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    cases.push_back({dir / "fifo", 100, FileReadFault::NotRegular, ": it is a pipe, not a regular file"});
    cases.push_back({"/dev/zero", 100, FileReadFault::NotRegular, ": it is a device, not a regular file"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        FileReadFault fault = FileReadFault::None;
        EXPECT_FALSE(romp::readFileBytes(c.path, c.limit, &error, &fault));
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(error, "cannot read " + c.path.string() + c.reason);
        EXPECT_FALSE(romp::readTextFile(c.path, c.limit, &error));
        EXPECT_EQ(error, "cannot read " + c.path.string() + c.reason);
        EXPECT_FALSE(romp::readFileBytes(c.path, c.limit)); // no error string: still no crash
    }
}

TEST(FileRead, TextFollowsThePlatformsTextRules) {
    romptest::TempDir dir;
    // On Windows the CR LF pair becomes one newline, the lone CR stays, and 0x1A ends the text,
    // which drops the 'd'. Elsewhere the bytes come through unchanged.
    romptest::writeFile(dir / "t", {'a', '\r', '\n', 'b', '\r', 'c', 0x1A, 'd', '\n'});
    const auto text = romp::readTextFile(dir / "t", 100);
    ASSERT_TRUE(text);
#ifdef _WIN32
    EXPECT_EQ(*text, std::string("a\nb\rc"));
#else
    // The literal is split because a hex escape takes in every hex digit after it, and 'd' is one.
    EXPECT_EQ(*text, std::string("a\r\nb\rc\x1A"
                                 "d\n"));
#endif
}

TEST(FileRead, TheStartOfAFileLongerThanTheLimit) {
    romptest::TempDir dir;
    romptest::writeText(dir / "eleven", "hello world");
    romptest::writeFile(dir / "huge", {'a', 'b', 'c'});
    fs::resize_file(dir / "huge", std::uintmax_t{5} << 30); // sparse: only the start is ever read
    struct Case {
        fs::path path;
        std::uintmax_t limit;
        std::string text;
        bool whole;
    };
    // A limit equal to the length, 11, still counts as whole, and a limit of 0 succeeds with empty
    // text. The huge file has 3 written bytes, so a limit of 4 also takes in one zero from the
    // hole; that expected text needs its explicit length, or it would stop at the zero.
    const std::vector<Case> cases = {
        {dir / "eleven", 11, "hello world", true},
        {dir / "eleven", 100, "hello world", true},
        {dir / "eleven", 5, "hello", false},
        {dir / "eleven", 0, "", false},
        {dir / "huge", 2, "ab", false},
        {dir / "huge", 4, std::string("abc\0", 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string() + " " + std::to_string(c.limit));
        std::string error;
        // Starts as the opposite of what is expected, so a call that left it unset would be
        // noticed.
        bool whole = !c.whole;
        const auto text = romp::readTextFileStart(c.path, c.limit, whole, &error);
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(*text, c.text);
        EXPECT_EQ(whole, c.whole);
    }
    // What cannot be read at all still fails with its reason.
    bool whole = true;
    FileReadFault fault = FileReadFault::None;
    // The fault is set even when no message is asked for.
    EXPECT_FALSE(romp::readTextFileStart(dir / "missing", 10, whole, nullptr, &fault));
    EXPECT_EQ(fault, FileReadFault::Missing);
    EXPECT_FALSE(romp::readTextFileStart(dir.path(), 10, whole, nullptr, &fault));
    EXPECT_EQ(fault, FileReadFault::NotRegular);
}
