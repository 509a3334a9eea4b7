#pragma once
// Archives for the mixer tests: chosen sample entries, an optional speaker bank and music entries,
// all made by our own encoders and opened from memory.

#include "archive/DatArchive.h"
#include "audio/SoundCatalogue.h"
#include "authoring/DatWriter.h"
#include "authoring/SpeakerBankWriter.h"
#include "authoring/VocWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace audiotest {

using Bytes = std::vector<std::uint8_t>;

struct ArchiveSpec {
    std::map<romp::SoundId, Bytes> samples = {}; // VOC files by id
    std::optional<std::vector<romp::authoring::SpeakerBankEffect>> bank = std::nullopt;
    std::map<std::string, Bytes> music = {}; // IMF entries by name
};

inline romp::DatArchive makeArchive(const ArchiveSpec& spec) {
    using namespace romp::authoring;
    std::vector<DatWriterEntry> entries;
    for (const auto& [id, voc] : spec.samples)
        entries.push_back(rawEntry(romp::DatKind::Resource, std::string(romp::soundSampleName(id)), voc));
    if (spec.bank) entries.push_back(rawEntry(romp::DatKind::SpeakerBank, "ROMP.SND", *encodeSpeakerBank(*spec.bank)));
    for (const auto& [name, imf] : spec.music) entries.push_back(rawEntry(romp::DatKind::Resource, name, imf));
    auto bytes = buildDatArchive(entries);
    EXPECT_TRUE(bytes);
    romp::DatArchive archive;
    std::string error;
    EXPECT_TRUE(archive.openBytes(bytes.value_or(Bytes{}), &error)) << error;
    return archive;
}

// A one-block 8-bit VOC of `count` equal bytes at the rate of time constant `tc`.
inline Bytes constantVoc(std::uint8_t byte, std::size_t count, std::uint8_t tc = 156) {
    return *romp::authoring::encodeVocFile({romp::authoring::vocSoundBlock(tc, 0, Bytes(count, byte))});
}

} // namespace audiotest
