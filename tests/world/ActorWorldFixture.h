#pragma once
// Small worlds for the actor and weapon tests: maps built in code, catalogue actors, one actor tick
// at a time, and an audio system whose voices tell which effects were started.

#include "archive/DatArchive.h"
#include "audio/AudioSystem.h"
#include "audio/AudioTestArchive.h"
#include "authoring/Graphics.h"
#include "level/Level.h"
#include "world/ActorCatalogue.h"
#include "world/ActorSet.h"
#include "world/ActorUpdate.h"
#include "world/CellBits.h"
#include "world/MapFixture.h"
#include "world/WorldLevel.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace actortest {

namespace cell = romp::cell;

using maptest::bg;
using maptest::emptyLevel;
using maptest::fg;

// Columns c0..c1 of row `row` get `bits` (a plain floor by default).
inline void fillRow(romp::Level& level, int row, int c0, int c1, std::uint16_t bits = cell::kSolidTop) {
    for (int c = c0; c <= c1; ++c) bg(level, c, row) |= bits;
}

// A 40 x 8 map with a floor along row 4 (top at y = 64).
inline romp::Level floorLevel() {
    romp::Level level = emptyLevel(40, 8);
    fillRow(level, 4, 0, 39);
    return level;
}

// A sprite of `frames` 8 x 8 frames.
inline void addSprite(romp::Level& level, const std::string& name, int frames) {
    romp::SpriteSet set;
    set.name = name;
    for (int i = 0; i < frames; ++i)
        set.frames.push_back(romp::authoring::makeFrame(1, 8, std::vector<std::uint8_t>(64, 1)));
    level.sprites[name] = std::move(set);
}

// An actor of `kind` with the catalogue's settings for Medium over the defaults.
inline romp::Actor catalogueActor(romp::ActorKind kind, float x, float y, std::string name = "thing") {
    romp::Actor a = romp::makeActor(kind, std::move(name), x, y);
    romp::applyKindInfo(a, romp::actorKindInfo(kind), romp::kSkillMedium);
    return a;
}

// One world with its actors, ticked the way the world step does it.
struct ActorWorld {
    romp::WorldLevel world;
    romp::ActorSet set;
    romp::GameStats stats;
    romp::HeroView hero{};
    std::int32_t cameraX = 0;
    std::int32_t cameraY = 0;
    std::uint32_t randomState = 0;
    romp::WorldEventList events;
    romp::ActorReport report;
    romp::AudioSystem* audio = nullptr;

    explicit ActorWorld(const romp::Level& level, std::int32_t number = 5) {
        world.prepare(level, number);
        // By default the hero stands far away, out of every enemy's reach, and cannot be touched.
        hero.x = -1000.0f;
        hero.y = -1000.0f;
    }

    // Adds an actor straight to the live list and returns its index.
    std::size_t add(const romp::Actor& a) {
        set.actors.push_back(a);
        return set.actors.size() - 1;
    }

    void tick() {
        events.clear();
        report = {};
        set.update(world, stats, hero, cameraX, cameraY, audio, randomState, events, report);
    }

    romp::Actor& actor(std::size_t i) { return set.actors.at(i); }
};

// An audio system with a distinct sample for every effect: the length of the sample a voice plays
// names the effect. Nothing is mixed, so every started voice stays in place.
struct SoundLog {
    romp::DatArchive archive;
    romp::AudioSystem audio;

    static constexpr std::size_t kBaseLength = 100;

    SoundLog() {
        audiotest::ArchiveSpec spec;
        for (int id = 0; id < romp::kSoundCount; ++id)
            spec.samples[static_cast<romp::SoundId>(id)] =
                audiotest::constantVoc(0x90, kBaseLength + static_cast<std::size_t>(id));
        archive = audiotest::makeArchive(spec);
        audio.load(&archive, nullptr);
    }

    // The effects started so far with their priorities, in the order they were started (at most 8).
    std::vector<std::pair<romp::SoundId, std::int32_t>> played() const {
        std::vector<std::pair<romp::SoundId, std::int32_t>> out;
        for (int v = 0; v < romp::kVoiceCount; ++v) {
            const romp::Voice voice = audio.voice(v);
            if (!voice.active || voice.sample == nullptr) break;
            out.emplace_back(static_cast<romp::SoundId>(voice.sample->data.size() - kBaseLength), voice.priority);
        }
        return out;
    }
};

using Sounds = std::vector<std::pair<romp::SoundId, std::int32_t>>;

} // namespace actortest
