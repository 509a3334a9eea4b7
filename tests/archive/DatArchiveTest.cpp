/*
 * Builds small DAT archives in memory and checks how the reader lists, finds, unpacks and refuses
 * their entries. entry() and concat() make the file image, which goes to openBytes() directly or
 * through a temporary file to open(); the contents are then read back with entries(), read() and
 * readText(). The expected offsets rest on a 37-byte header before each payload, with the payload
 * size from byte 2 and a 31-byte name field from byte 4.
 */
#include "archive/DatArchive.h"
#include "authoring/DatWriter.h"
#include "authoring/Pack.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using romp::DatArchive;
using romp::authoring::datHeader;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The header's size field is taken from the payload and cut to 16 bits, so a payload must stay
// below 65536 bytes. With `unpacked` left at 0, read() returns the payload as stored; a packed
// payload needs its unpacked length here.
Bytes entry(std::uint16_t kind, const std::string& name, const Bytes& payload, std::uint16_t unpacked = 0) {
    Bytes out = datHeader(kind, static_cast<std::uint16_t>(payload.size()), name, unpacked);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(DatArchive, ReadsEntriesInFileOrderWithOffsets) {
    romptest::TempDir dir;
    const Bytes file = concat({entry(32, "MAIN.IMF", {1, 2, 3}), entry(0, "lev1", {}), entry(64, "ghoul", {9})});
    romptest::writeFile(dir / "ROMP1.DAT", file);

    DatArchive archive;
    std::string error;
    ASSERT_TRUE(archive.open(dir / "ROMP1.DAT", &error)) << error;
    ASSERT_EQ(archive.entries().size(), 3u);
    EXPECT_EQ(archive.entries()[0].name, "MAIN.IMF");
    // An entry's offset is that of its payload, not of its header: the first is at 37, the second,
    // after 3 payload bytes and another header, at 77.
    EXPECT_EQ(archive.entries()[0].offset, 37u);
    EXPECT_EQ(archive.entries()[1].offset, 37u + 3 + 37);
    EXPECT_EQ(archive.entries()[2].kind, 64);
    EXPECT_EQ(archive.bytes(), file);
    EXPECT_EQ(archive.path(), dir / "ROMP1.DAT");

    // A present but empty entry is an empty vector, not a missing one.
    auto empty = archive.read(0, "LEV1");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(DatArchive, LookupIgnoresNameCaseButNotKind) {
    DatArchive archive;
    ASSERT_TRUE(archive.openBytes(entry(32, "MAIN.IMF", {7})));
    for (const char* name : {"MAIN.IMF", "main.imf", "Main.Imf"}) {
        auto bytes = archive.read(32, name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(*bytes, Bytes{7});
        // No entry has kind 8, so a match on the name alone must not be enough.
        EXPECT_FALSE(archive.read(8, name)) << name;
    }
    EXPECT_EQ(romp::datKey(32, "MAIN.IMF"), "32:main.imf");
}

TEST(DatArchive, NameFieldRules) {
    // 31 characters fill the field with no terminator; a short name ignores bytes after its 0.
    const std::string longName(31, 'x');
    Bytes shortEntry = entry(5, "ab", {1});
    // The name starts at byte 4: 'a' and 'b' lie at 4 and 5, the terminator at 6 and this byte at
    // 7.
    shortEntry[4 + 3] = 'Z'; // garbage after the terminator
    DatArchive archive;
    ASSERT_TRUE(archive.openBytes(concat({entry(5, longName, {2}), shortEntry})));
    EXPECT_EQ(archive.entries()[0].name, longName);
    EXPECT_EQ(archive.entries()[1].name, "ab");
    EXPECT_TRUE(archive.read(5, "AB"));
}

TEST(DatArchive, LaterDuplicateWins) {
    DatArchive archive;
    ASSERT_TRUE(archive.openBytes(concat({entry(32, "a.txt", {1}), entry(32, "A.TXT", {2})})));
    // Both entries stay listed; their names differ in case alone, so a lookup has to choose
    // between them.
    EXPECT_EQ(archive.entries().size(), 2u);
    EXPECT_EQ(*archive.read(32, "a.txt"), Bytes{2});
    EXPECT_EQ(*archive.readText(32, "a.txt"), std::string("\x02"));
}

TEST(DatArchive, PackedEntriesComeOutUnpacked) {
    const Bytes payload = romptest::randomBytes(5000, 7);
    const Bytes packed = romp::authoring::packEntry(payload);
    Bytes broken = packed;
    // entry() gives the halved data a header with its own size, so the archive's layout still
    // holds and openBytes() succeeds. The damage shows when the entry is read.
    broken.resize(broken.size() / 2);
    DatArchive archive;
    ASSERT_TRUE(archive.openBytes(concat({entry(1, "good", packed, 5000), entry(1, "bad", broken, 5000)})));
    EXPECT_EQ(*archive.read(1, "good"), payload);
    EXPECT_FALSE(archive.read(1, "bad"));
    EXPECT_FALSE(archive.readText(1, "bad"));
}

TEST(DatArchive, FailureMessages) {
    romptest::TempDir dir;
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    };
    Bytes shortPayload = entry(7, "lev9", Bytes(99, 0));
    shortPayload[2] = 100; // header says 100 bytes; 99 follow
    // 36 bytes are one short of a header, and a header after a 2-byte payload starts at 37 + 2 =
    // 39. The payload message counts entries from 0 and gives the offset of the header, unlike
    // entries(), which gives that of the payload.
    const Case cases[] = {
        {"36-byte file", Bytes(36, 0), "Truncated DAT entry header at offset 0"},
        {"header after one entry", concat({entry(0, "a", {1, 2}), Bytes(10, 0)}),
         "Truncated DAT entry header at offset 39"},
        // The message names the file, the entry's number and its offset, and what is missing.
        {"short last payload", concat({entry(0, "a", {}), shortPayload}),
         "Truncated DAT payload for entry 'lev9' in " + (dir / "bad.dat").string() +
             " (entry index 1 at offset 37: 100 payload bytes, 99 left)"},
    };
    for (const Case& c : cases) {
        romptest::writeFile(dir / "bad.dat", c.file);
        DatArchive archive;
        std::string error;
        EXPECT_FALSE(archive.open(dir / "bad.dat", &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_FALSE(archive.open(dir / "bad.dat")) << "no error string: " << c.what;
    }

    romptest::writeFile(dir / "empty.dat", {});
    DatArchive archive;
    std::string error;
    // A file of no bytes has its own message and is not reported as a truncated header at offset
    // 0.
    EXPECT_FALSE(archive.open(dir / "empty.dat", &error));
    EXPECT_EQ(error, "DAT archive is empty: " + (dir / "empty.dat").string());
    EXPECT_FALSE(archive.open(dir / "missing.dat", &error));
    EXPECT_EQ(error, "Unable to open DAT archive: " + (dir / "missing.dat").string());
}

TEST(DatArchive, EntriesBeforeAFaultStayReadable) {
    DatArchive archive;
    // The 5 trailing bytes are too few for a header, so opening fails although the entry before
    // them was taken in. Success must be judged by the return value, not by whether there are
    // entries.
    EXPECT_FALSE(archive.openBytes(concat({entry(3, "tiles", {4, 5}), Bytes(5, 0)})));
    ASSERT_EQ(archive.entries().size(), 1u);
    EXPECT_EQ(*archive.read(3, "tiles"), (Bytes{4, 5}));
}

TEST(DatArchive, ReopeningDiscardsThePreviousArchive) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "one.dat", entry(32, "one", {1}));
    romptest::writeFile(dir / "two.dat", entry(32, "two", {2}));
    DatArchive archive;
    ASSERT_TRUE(archive.open(dir / "one.dat"));
    ASSERT_TRUE(archive.open(dir / "two.dat"));
    EXPECT_FALSE(archive.read(32, "one"));
    EXPECT_EQ(archive.entries().size(), 1u);
    // A failed open drops the old contents too; otherwise read() would go on answering from
    // two.dat.
    EXPECT_FALSE(archive.open(dir / "none.dat"));
    EXPECT_TRUE(archive.entries().empty());
    EXPECT_FALSE(archive.read(32, "two"));
}

TEST(DatArchive, FilesThatAreNoArchiveAreRefusedBeforeReading) {
    romptest::TempDir dir;
    std::filesystem::create_directory(dir / "folder.dat");
    // Exactly 4 GiB: one byte more than 32-bit payload offsets can address. Sparse, never read.
    romptest::writeFile(dir / "huge.dat", {});
    std::filesystem::resize_file(dir / "huge.dat", std::uintmax_t{1} << 32);
    DatArchive archive;
    std::string error;
    EXPECT_FALSE(archive.open(dir / "folder.dat", &error));
    EXPECT_EQ(error, "Unable to open DAT archive: " + (dir / "folder.dat").string());
    EXPECT_FALSE(archive.open(dir / "huge.dat", &error));
    EXPECT_EQ(error, "DAT archive is too large: " + (dir / "huge.dat").string() +
                         " (the format addresses at most 4294967295 bytes)");
    EXPECT_TRUE(archive.bytes().empty());
    EXPECT_TRUE(archive.entries().empty());
    // Addressable, but beyond the largest archive opened: refused from its size alone.
    std::filesystem::resize_file(dir / "huge.dat", romp::kMaxDatArchiveBytes + 1);
    // This size is over the reader's own limit but within the format's, so the other message is
    // due. The 4 GiB file above shows that the format's limit is reported first.
    EXPECT_FALSE(archive.open(dir / "huge.dat", &error));
    EXPECT_EQ(error, "DAT archive is too large: " + (dir / "huge.dat").string() + " (at most " +
                         std::to_string(romp::kMaxDatArchiveBytes) + " bytes are accepted)");
}

TEST(DatArchive, CopiesShareTheBytesOfTheFile) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "one.dat", concat({entry(32, "one", {1}), entry(32, "two", {2, 3})}));
    DatArchive archive;
    ASSERT_TRUE(archive.open(dir / "one.dat"));
    const DatArchive copy = archive;
    EXPECT_EQ(copy.bytes().data(), archive.bytes().data()); // one copy of the file in memory
    EXPECT_EQ(*copy.read(32, "TWO"), (Bytes{2, 3}));
    EXPECT_EQ(copy.path(), archive.path());
    // Opening the original again leaves the copy with what it had.
    romptest::writeFile(dir / "other.dat", entry(32, "other", {9}));
    // Opening has to give the original a new buffer: refilling the shared one would change the
    // bytes under the copy.
    ASSERT_TRUE(archive.open(dir / "other.dat"));
    EXPECT_EQ(*copy.read(32, "one"), (Bytes{1}));
    EXPECT_FALSE(archive.read(32, "one"));
}
