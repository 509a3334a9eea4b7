/*
 * Checks archive writing at its two levels, single entries and the whole file, and the parsing of
 * the manifest text. Entries are made raw or packed, joined into archive bytes in memory and read
 * back through DatArchive, so writer and reader have to agree on the format. Size limits are
 * tested on both sides of the boundary.
 */
#include "authoring/DatWriter.h"
#include "archive/DatArchive.h"
#include "authoring/Manifest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;

TEST(DatWriter, WrittenArchiveReadsBack) {
    const Bytes big = romptest::randomBytes(20000, 5);
    std::vector<DatWriterEntry> entries{rawEntry(32, "main.imf", {1, 2, 3}), packedEntry(64, "ghoul", big),
                                        packedEntry(2, "empty", {})};
    std::string error;
    auto bytes = buildDatArchive(entries, &error);
    ASSERT_TRUE(bytes) << error;
    romp::DatArchive archive;
    ASSERT_TRUE(archive.openBytes(*bytes, &error)) << error;
    // A raw entry records 0 here and a packed one its size before packing, so 0 does not mean that
    // the entry is empty.
    EXPECT_EQ(archive.entries()[0].unpackedSize, 0);
    EXPECT_EQ(archive.entries()[1].unpackedSize, 20000);
    EXPECT_EQ(*archive.read(64, "GHOUL"), big);
    EXPECT_EQ(*archive.read(32, "main.imf"), (Bytes{1, 2, 3}));
    EXPECT_TRUE(archive.read(2, "empty")->empty());
}

TEST(DatWriter, RefusesWhatDoesNotFit) {
    std::string error;
    EXPECT_FALSE(encodeDatEntry(rawEntry(1, std::string(32, 'n'), {}), &error));
    EXPECT_NE(error.find("at most 31"), std::string::npos);
    EXPECT_TRUE(encodeDatEntry(rawEntry(1, std::string(31, 'n'), {})));
    // The largest payload is 65535 bytes as stored. A packed entry is therefore measured after
    // packing, not by the size of its input.
    EXPECT_FALSE(encodeDatEntry(rawEntry(1, "big", Bytes(65536, 1)), &error));
    EXPECT_TRUE(encodeDatEntry(rawEntry(1, "big", Bytes(65535, 1))));
    // Random data grows when packed: 65535 random bytes cannot be stored packed.
    EXPECT_FALSE(encodeDatEntry(packedEntry(1, "noise", romptest::randomBytes(65535, 3)), &error));
    EXPECT_NE(error.find("packed payload"), std::string::npos);
}

TEST(Manifest, ReportsEveryBadLineWithItsNumber) {
    std::vector<std::string> errors;
    const auto lines = parseManifest("# comment\n"
                                     "32 main.imf music/main.imf packed  # trailing comment\n"
                                     "\n"
                                     "x main.imf a raw\n"
                                     "70000 a b raw\n"
                                     "1 name path squeezed\n"
                                     "1 only-three fields\n"
                                     "1 " +
                                         std::string(32, 'n') +
                                         " path raw\n"
                                         "64 ghoul sprites/ghoul.bin raw\r\n",
                                     "base", errors);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].lineNumber, 2);
    EXPECT_EQ(lines[0].kind, 32);
    EXPECT_TRUE(lines[0].packed);
    EXPECT_EQ(lines[0].file, std::filesystem::path("base") / "music/main.imf");
    EXPECT_EQ(lines[1].name, "ghoul");
    ASSERT_EQ(errors.size(), 5u);
    const char* prefixes[] = {"line 4: ", "line 5: ", "line 6: ", "line 7: ", "line 8: "};
    for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(prefixes[i], 0), 0u) << errors[i];
}
