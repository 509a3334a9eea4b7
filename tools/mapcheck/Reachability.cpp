/*
 * Searches breadth first through the states a hero can get into on one level, to tell which pets,
 * pickups, extra lives and exits can be reached. Each state is stepped with the game's own update
 * code over one shared world, whose cells and counters are put back afterwards, so that branches
 * do not see each other's changes. Platforms follow paths traced beforehand, and a coarse key
 * drops states close to one already seen. Broken blocks and opened doors change the terrain, so
 * the search is repeated until a run changes nothing more or a limit cuts it off.
 */
#include "mapcheck/Reachability.h"

#include "world/ActorSet.h"
#include "world/ActorUpdate.h"
#include "world/CellBits.h"
#include "world/Controls.h"
#include "world/GameStats.h"
#include "world/Player.h"
#include "world/Weapons.h"
#include "world/WorldArithmetic.h"
#include "world/WorldLevel.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace romp::mapcheck {

namespace {

using worldmath::roundToInt;
using worldmath::truncToInt;
using Clock = std::chrono::steady_clock;

// The key that tells hero states apart: position to 2 pixels (4 in the air), speed to half a pixel per tick across
// and one pixel per tick up and down, the ground, ladder and jump-lift flags, and the phase of each
// moving platform close enough to matter.
constexpr double kKeyPixels = 2.0;    // on the ground or a ladder
constexpr double kKeyPixelsAir = 4.0; // in the air, where the speed says the rest
// Half a pixel per tick: speeds 1.0 and 1.4 share step 2, while 1.5 begins step 3.
constexpr double kKeySpeedX = 0.5;
constexpr double kKeySpeedY = 1.0;
constexpr std::int32_t kPlatformPhaseTicks = 8; // platform phases to 2 ticks (about 2 pixels of travel)
constexpr double kPlatformNear = 48.0;          // a platform this close to the hero's box is in the key
constexpr std::size_t kPlatformsInKey = 3;

// A platform's path is followed until its state repeats; beyond this many ticks it is taken as
// repeating from its start.
constexpr std::int32_t kPlatformCycleLimit = 20000;

// Measured separately across and up or down, between the actor's position and the hero's, not
// between their boxes.
constexpr double kExtraLifeNear = 64.0;      // extra lives are looked at only this close to the hero
constexpr std::int32_t kShotRangeTiles = 32; // a rock flies 90 ticks at 5.5 pixels per tick
// A backstop for the loop in throwRock, which normally ends earlier, once no shot is active.
constexpr std::int32_t kShotTicksLimit = kShotLife + 10;

// Where a hero's rock is thrown from and which point of it meets the tiles (as the hero throws).
constexpr double kShotAheadRight = 14.0;
constexpr double kShotAheadLeft = -6.0;
constexpr double kShotHeight = 12.0;
constexpr double kShotHeightCrouching = 22.0;
constexpr double kShotPoint = 4.0;

// What placePlatforms writes back into an actor to put it at a given tick. The previous position
// is kept as well, though the test for a repeated state in tracePlatforms looks at position and
// speed alone.
struct PlatformState {
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float prevX = 0.0f;
    float prevY = 0.0f;
};

// One platform's path over time: the state after t actor updates is path[t] for t below
// `cycleStart`, then it repeats with `cycleLength`.
struct PlatformPath {
    std::vector<PlatformState> path;
    std::size_t cycleStart = 0;
    std::size_t cycleLength = 1;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    std::int32_t w = 0;
    std::int32_t h = 0;

    // Maps any tick to a stored state. With cycleStart 20 and cycleLength 280, tick 650 gives 20 +
    // 630 % 280 = 90. The length must not be 0; tracePlatforms ensures that by recording the
    // starting state before anything else.
    std::size_t index(std::uint32_t t) const {
        if (t < cycleStart) return t;
        return cycleStart + (t - cycleStart) % cycleLength;
    }
};

// A node of the search. The tick is needed beside the hero because it decides where the platforms
// are.
struct SearchState {
    Player hero;
    std::uint32_t t = 0; // ticks since the start
};

struct StateKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    bool operator==(const StateKey&) const = default;
};

// The keys seen, in one open-addressed table: millions of them, so no allocation per key. A key's
// first word never has all bits set (its top 12 bits are always clear), which marks a free slot.
class StateKeySet {
public:
    // The number of slots must stay a power of two, since place() wraps with a mask; it begins at
    // 65536 and grow() doubles it.
    StateKeySet() { slots_.assign(std::size_t{1} << 16, kFree); }

    // True when the key was not there yet.
    bool insert(const StateKey& k) {
        // Keeps the table at most half full, so that probing always meets a free slot and ends.
        // With 65536 slots, the insert that finds 32768 keys already stored doubles the table
        // first.
        if ((size_ + 1) * 2 > slots_.size()) grow();
        if (!place(slots_, k)) return false;
        size_ += 1;
        return true;
    }
    std::size_t size() const { return size_; }

private:
    static constexpr StateKey kFree{~std::uint64_t{0}, ~std::uint64_t{0}};

    static std::size_t hashOf(const StateKey& k) {
        std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        // The mask takes the low bits, and the low bits of a product depend on the low bits of its
        // factors alone. Without this fold the height and speed, which sit high in the first word,
        // would hardly spread the keys of a small table.
        h ^= h >> 29;
        return static_cast<std::size_t>(h);
    }
    // Linear probing: walks on from the hashed slot until it meets the key (false) or a free slot
    // (stored, true). Keys are never removed, so a free slot proves that the key is absent. The
    // caller must leave at least one slot free.
    static bool place(std::vector<StateKey>& slots, const StateKey& k) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hashOf(k) & mask;; i = (i + 1) & mask) {
            if (slots[i] == k) return false;
            if (slots[i] == kFree) {
                slots[i] = k;
                return true;
            }
        }
    }
    void grow() {
        // Each key has to be placed anew, because its slot depends on the mask and so on the
        // table's size.
        std::vector<StateKey> bigger(slots_.size() * 2, kFree);
        for (const StateKey& k : slots_)
            if (!(k == kFree)) place(bigger, k);
        slots_.swap(bigger);
    }

    std::vector<StateKey> slots_;
    std::size_t size_ = 0;
};

// One move: the controls of its first tick and of the ticks after it.
struct Move {
    Controls first;
    Controls rest;
};

// The level's own state (pets freed, doors, checkpoint, time), put back when a probe ends: every
// probe starts from the level as it was at its start, as a throw-away tally did before.
class KeepLevelState {
public:
    // Holds a reference, so the world must outlive it. It covers these counters and flags but
    // neither the map cells nor the cages; restoreColumns puts those back.
    explicit KeepLevelState(WorldLevel& world)
        : world_(world), petsRescued_(world.petsRescued), levelTicks_(world.levelTicks),
          exitUnlocked_(world.exitUnlocked), allFreeAnnounced_(world.allFreeAnnounced),
          checkpointSaved_(world.checkpointSaved), checkpointX_(world.checkpointX), checkpointY_(world.checkpointY) {}
    // Not copyable, as a second copy would write the old values again when it ends, perhaps over
    // later changes.
    KeepLevelState(const KeepLevelState&) = delete;
    KeepLevelState& operator=(const KeepLevelState&) = delete;
    ~KeepLevelState() {
        world_.petsRescued = petsRescued_;
        world_.levelTicks = levelTicks_;
        world_.exitUnlocked = exitUnlocked_;
        world_.allFreeAnnounced = allFreeAnnounced_;
        world_.checkpointSaved = checkpointSaved_;
        world_.checkpointX = checkpointX_;
        world_.checkpointY = checkpointY_;
    }

private:
    WorldLevel& world_;
    std::int32_t petsRescued_;
    std::uint32_t levelTicks_;
    bool exitUnlocked_;
    bool allFreeAnnounced_;
    bool checkpointSaved_;
    std::int32_t checkpointX_;
    std::int32_t checkpointY_;
};

// Rounds down rather than towards zero, so that the step around zero is no wider than the others:
// with step 0.5, 0.3 gives 0 and -0.3 gives -1. Truncation would give 0 for both and merge slow
// movement left and right.
std::int64_t quantise(double v, double step) { return static_cast<std::int64_t>(std::floor(v / step)); }

// Built and run once per check. It works on its own WorldLevel, and the report, the broken blocks
// and the door flags carry over from one run to the next.
class Search {
public:
    Search(const Level& level, std::int32_t levelNumber, std::int32_t skill, const ReachOptions& options)
        : options_(options) {
        world_.prepare(level, levelNumber);
        baseStats_.resetForNewGame(skill);
        // A level without pets has nothing to unlock, so neither door step in run() applies to it.
        doorsOpen_ = world_.pets.empty();
        start_.reset(world_);
        report_.startX = roundToInt(start_.x);
        report_.startY = roundToInt(start_.y);
        report_.hasExit = !world_.exits.empty();

        // Must come before the extra lives are added: the cages have to be the first targets, in
        // the order of world_.pets, because the shot code uses a cage's index directly as its
        // target's index.
        findTargets();
        ActorSet all;
        all.spawnFromPlacements(world_, skill);
        for (const Actor& a : all.actors) {
            // Platforms are kept to ride on and extra lives to collect. Any other actor is counted
            // and dropped, so the search tells what the terrain allows when nothing opposes the
            // hero.
            if (a.platform) {
                platforms_.push_back(a);
            } else if (a.kind == ActorKind::ExtraLife) {
                lifeActors_.push_back(a);
                ReachTarget target;
                target.kind = ReachTargetKind::ExtraLife;
                // A shift by 4 turns pixels into 16-pixel tiles: x = 100 lies in column 6.
                target.tileX = truncToInt(a.x) >> 4;
                target.tileY = truncToInt(a.y) >> 4;
                // The size before the push is the index the target is about to take. The list runs
                // parallel to lifeActors_.
                lifeTargets_.push_back(report_.targets.size());
                report_.targets.push_back(target);
            } else {
                report_.enemiesRemoved += 1;
            }
        }
        report_.platforms = static_cast<std::int32_t>(platforms_.size());
    }

    // Repeats the search until the terrain stops changing. A further run needs a newly broken
    // block or newly opened doors; blocks are finite and the doors open once, so the loop ends.
    // When a limit cuts a run off, the targets found so far stand, and the exit is still corrected
    // below.
    ReachReport run() {
        started_ = Clock::now();
        while (true) {
            // Taken before anything moves, since every restore within this run goes back to it.
            // Blocks broken and doors opened after the previous run are part of it, and the
            // platforms are traced again because their way may now differ.
            snapshotTerrain();
            tracePlatforms();
            explore();
            report_.runs += 1;
            if (report_.cutOff) break;
            bool changed = false;
            // During a run a hit block is merely noted and its cells are put back. It is broken
            // for good here, between runs, so that all states of one run see the same terrain.
            for (const auto& [tx, ty] : blocksHit_) {
                if (brokenBlocks_.count({tx, ty}) != 0) continue;
                WorldEventList events;
                if (world_.breakTileAt(tx, ty, events)) {
                    brokenBlocks_.insert({tx, ty});
                    report_.blocksBroken += 1;
                    changed = true;
                }
            }
            // Freed cages are put back in the world after each throw, so whether every pet is free
            // is read from the targets' marks and not from the world.
            if (!doorsOpen_ && report_.hasExit && allPetsFreed()) {
                world_.unlockExits();
                doorsOpen_ = true;
                changed = true;
            }
            if (!changed && !doorsOpen_ && report_.hasExit && !report_.exitReached) {
                // Not every pet can be freed: one more run with the doors open tells whether the
                // exit itself could be reached; nothing else it finds counts.
                world_.unlockExits();
                doorsOpen_ = true;
                // Stays set to the end. It stops pickups, extra lives and shots from being marked
                // and sends a reached exit to exitBehindDoors.
                forcedDoors_ = true;
                changed = true;
            }
            if (!changed) break;
        }
        // The exit is of use only once every pet is free: before that its doors stay shut.
        if (!allPetsFreed() && report_.exitReached) {
            report_.exitReached = false;
            report_.exitBehindDoors = true;
        }
        report_.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        return report_;
    }

private:
    // ---- the map's targets ------------------------------------------------------------------------

    void findTargets() {
        // One target per cage, in the same order, so that index i means the same pet in both
        // lists.
        for (const PetCage& cage : world_.pets) {
            ReachTarget target;
            target.kind = ReachTargetKind::Pet;
            target.tileX = cage.tileX;
            target.tileY = cage.tileY;
            target.value = cage.dog ? 1 : 0;
            report_.targets.push_back(target);
        }
        // The size is read before the push, so a cell maps to the target made from it. stepTick
        // looks a pickup up here by the cell of its event.
        for (const ReachTarget& target : pickupCells(world_)) {
            pickupAt_[cellIndex(target.tileX, target.tileY)] = report_.targets.size();
            report_.targets.push_back(target);
        }
        // Each cell with a foreground value is broken alone on a copy of the map: those that break
        // are the breakable blocks.
        WorldLevel breaker = world_;
        for (std::int32_t r = 0; r < world_.level.heightTiles; ++r) {
            for (std::int32_t c = 0; c < world_.level.widthTiles; ++c) {
                WorldEventList events;
                if (world_.foregroundAt(c, r) != 0 && breaker.breakTileAt(c, r, events)) {
                    report_.breakableBlocks += 1;
                    addShotTarget(c, r);
                }
            }
        }
        // A cage can be hit in three cells: for an anchor at column 10, row 5 these are (10,5),
        // (11,5) and (11,4).
        for (const PetCage& cage : world_.pets) {
            addShotTarget(cage.tileX, cage.tileY);
            addShotTarget(cage.tileX + 1, cage.tileY);
            addShotTarget(cage.tileX + 1, cage.tileY - 1);
        }
    }

    // Each cell is filed twice, by row for level throws and by column for upward ones, so a throw
    // looks through its own line and not the whole map.
    void addShotTarget(std::int32_t tx, std::int32_t ty) {
        shotRows_[ty].push_back(tx);
        shotColumns_[tx].push_back(ty);
    }

    // Row by row: on a map 200 cells wide, column 3 of row 2 is cell 403. Code that indexes the
    // cell arrays with the result must pass a cell inside the map, as restoreColumns does by
    // clamping its columns.
    std::size_t cellIndex(std::int32_t c, std::int32_t r) const {
        return static_cast<std::size_t>(r) * world_.level.widthTiles + static_cast<std::size_t>(c);
    }

    // Also true for a level without pets, which leaves its exit usable from the start.
    bool allPetsFreed() const {
        for (const ReachTarget& t : report_.targets)
            if (t.kind == ReachTargetKind::Pet && !t.reached) return false;
        return true;
    }

    // ---- the terrain of one run -------------------------------------------------------------------

    void snapshotTerrain() {
        baseCells_ = world_.level.backgroundCells;
        baseForeground_ = world_.level.foregroundCells;
        basePets_ = world_.pets;
    }

    // Puts back every cell of columns c0..c1 (and one either side), all rows, as the run began, and
    // the cages with them: a touched pickup, post or zombie spot, a freed cage or a broken block
    // stays as it was for the next state tried.
    void restoreColumns(std::int32_t c0, std::int32_t c1) {
        const std::int32_t w = world_.level.widthTiles;
        const std::int32_t h = world_.level.heightTiles;
        c0 = std::max(0, c0 - 1);
        c1 = std::min(w - 1, c1 + 1);
        for (std::int32_t r = 0; r < h; ++r) {
            for (std::int32_t c = c0; c <= c1; ++c) {
                const std::size_t i = cellIndex(c, r);
                world_.level.backgroundCells[i] = baseCells_[i];
                world_.level.foregroundCells[i] = baseForeground_[i];
            }
        }
        world_.pets = basePets_;
        world_.exitSignLatch = false;
    }

    // Each platform alone, moved by its own behaviour over the terrain of this run, until its state
    // comes round again.
    void tracePlatforms() {
        paths_.clear();
        for (const Actor& platform : platforms_) {
            PlatformPath p;
            p.w = platform.w;
            p.h = platform.h;
            ActorSet solo;
            solo.actors.push_back(platform);
            std::map<std::tuple<float, float, float, float>, std::size_t> seen;
            const auto record = [&](const Actor& a) { p.path.push_back({a.x, a.y, a.vx, a.vy, a.prevX, a.prevY}); };
            record(solo.actors[0]);
            seen[{platform.x, platform.y, platform.vx, platform.vy}] = 0;
            bool cycled = false;
            for (std::int32_t t = 1; t <= kPlatformCycleLimit && !solo.actors.empty(); ++t) {
                const KeepLevelState keep(world_);
                GameStats stats = baseStats_;
                HeroView hero;
                ActorReport actorReport;
                WorldEventList events;
                // Reset on each tick, so that the next state follows from the platform and the
                // terrain alone. With a running random value, equal position and speed would not
                // prove that the path repeats.
                std::uint32_t random = 1;
                solo.update(world_, stats, hero, 0, 0, nullptr, random, events, actorReport);
                solo.pending.clear();
                if (solo.actors.empty()) break;
                const Actor& a = solo.actors[0];
                const auto key = std::make_tuple(a.x, a.y, a.vx, a.vy);
                const auto found = seen.find(key);
                if (found != seen.end()) {
                    // If tick 300 shows the state of tick 20 again, the cycle starts at 20 and is
                    // 280 long. The repeated state is not recorded, so the path holds ticks 0 to
                    // 299.
                    p.cycleStart = found->second;
                    p.cycleLength = static_cast<std::size_t>(t) - found->second;
                    cycled = true;
                    break;
                }
                seen[key] = static_cast<std::size_t>(t);
                record(a);
            }
            // Reached when the limit runs out or the platform vanishes from its set. The recorded
            // part is then played over and over; it holds at least the starting state, so the
            // length is never 0.
            if (!cycled) {
                p.cycleStart = 0;
                p.cycleLength = p.path.size();
            }
            // The bounds of the whole path, which platformNear compares with the hero's box.
            p.minX = p.maxX = p.path[0].x;
            p.minY = p.maxY = p.path[0].y;
            for (const PlatformState& s : p.path) {
                p.minX = std::min(p.minX, s.x);
                p.maxX = std::max(p.maxX, s.x);
                p.minY = std::min(p.minY, s.y);
                p.maxY = std::max(p.maxY, s.y);
            }
            paths_.push_back(std::move(p));
        }
        rideSet_.actors = platforms_;
        rideSet_.pending.clear();
    }

    // Has to run before each hero update, because rideSet_ is shared by all branches and still
    // shows the tick of whichever state was stepped last.
    void placePlatforms(std::uint32_t t) {
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            const PlatformState& s = paths_[i].path[paths_[i].index(t)];
            Actor& a = rideSet_.actors[i];
            a.x = s.x;
            a.y = s.y;
            a.vx = s.vx;
            a.vy = s.vy;
            a.prevX = s.prevX;
            a.prevY = s.prevY;
        }
    }

    // Compares the hero with the platform's whole range of travel, not its present place. Whether
    // a platform enters the key therefore depends on where the hero is and not on the tick.
    bool platformNear(const PlatformPath& p, const Player& hero) const {
        return double(hero.x) + kPlayerWidth + kPlatformNear >= p.minX &&
               double(hero.x) - kPlatformNear <= double(p.maxX) + p.w &&
               double(hero.y) + kPlayerHeight + kPlatformNear >= p.minY &&
               double(hero.y) - kPlatformNear <= double(p.maxY) + p.h;
    }

    // States with equal keys count as one, and the first to arrive stands for them all. Time
    // enters just through the phases of nearby platforms, so waiting far from any platform yields
    // no new state and the search stays finite.
    StateKey keyOf(const SearchState& s) const {
        const Player& p = s.hero;
        const auto field = [](std::int64_t v, int bits) {
            return static_cast<std::uint64_t>(v) & ((std::uint64_t{1} << bits) - 1);
        };
        // A hero at x = 101.5 falls in step 50 on the ground and in step 25 in the air.
        const double pixels = p.onGround || p.climbing ? kKeyPixels : kKeyPixelsAir;
        StateKey k;
        // Position takes bits 0 to 31, speed bits 32 to 47 and the flags bits 48 to 51. The bits
        // above must stay clear, as StateKeySet marks free slots with a word of all ones. Negative
        // steps are cut to their field, so -1 in 8 bits becomes 255.
        k.a = field(quantise(p.x, pixels), 16) | field(quantise(p.y, pixels), 16) << 16 |
              field(quantise(p.vx, kKeySpeedX), 8) << 32 | field(quantise(p.vy, kKeySpeedY), 8) << 40 |
              std::uint64_t{p.onGround} << 48 | std::uint64_t{p.climbing} << 49 |
              std::uint64_t{p.jumpHoldTicks > 0} << 50 | std::uint64_t{p.skidding} << 51;
        std::size_t inKey = 0;
        for (std::size_t i = 0; i < paths_.size() && inKey < kPlatformsInKey; ++i) {
            if (!platformNear(paths_[i], p)) continue;
            const std::uint64_t phase = paths_[i].index(s.t) / kPlatformPhaseTicks;
            // Each platform takes 21 bits, 6 for its index and 15 for its phase, so three fill 63
            // of the 64. The index is needed because equal phases of different platforms are
            // different situations. When more than three are near, the first three in list order
            // count.
            k.b |= (field(static_cast<std::int64_t>(i), 6) << 15 | field(static_cast<std::int64_t>(phase), 15))
                   << (21 * inKey);
            inKey += 1;
        }
        return k;
    }

    // ---- one tick ---------------------------------------------------------------------------------

    // The engine's exit test as it would answer with every pet free.
    bool atExitWithEveryPetFree(std::int32_t x, std::int32_t y) {
        // The count is raised to the total just for this question and put back at once, so the
        // exit can be noted before the pets are free; run() later withdraws it if some never are.
        const std::int32_t rescued = world_.petsRescued;
        world_.petsRescued = world_.petsTotal;
        const bool at = world_.atExit(x, y, kPlayerWidth, kPlayerHeight);
        world_.petsRescued = rescued;
        return at;
    }

    // Steps the hero one tick; false when the path ends there (death). Marks what it reached.
    bool stepTick(SearchState& s, const Controls& controls) {
        const KeepLevelState keep(world_);
        placePlatforms(s.t);
        // A fresh copy on each tick: health lost and points won do not add up along a path, so
        // many light hits never kill the hero.
        GameStats stats = baseStats_;
        WorldEventList events;
        s.hero.update(controls, world_, rideSet_, stats, nullptr, random_, events);
        rideSet_.pending.clear();
        // Counted after the update, so the hero at tick t meets the platforms as they stand at
        // tick t.
        s.t += 1;
        bool alive = !s.hero.dying;
        bool changedCells = false;
        for (const WorldEvent& e : events) {
            switch (e.kind) {
            case WorldEventKind::Hurt:
                // Heavy damage ends the path whatever the options say; lighter damage ends it just
                // when harm is to be avoided.
                if (e.value >= kHeavyDamage || options_.avoidHarm) alive = false;
                break;
            case WorldEventKind::Points:
            case WorldEventKind::Health:
            case WorldEventKind::Weapon: {
                const auto found = pickupAt_.find(cellIndex(e.x >> 4, e.y >> 4));
                if (found != pickupAt_.end() && !forcedDoors_) report_.targets[found->second].reached = true;
                changedCells = true;
                break;
            }
            case WorldEventKind::Checkpoint:
            case WorldEventKind::ZombieRises:
                changedCells = true;
                break;
            default:
                break;
            }
        }
        const std::int32_t bx = roundToInt(s.hero.x);
        // Comes before the return for a dead hero, because the next branch uses the same world
        // whether or not this one survived.
        if (changedCells) restoreColumns((bx >> 4) - 1, ((bx + kPlayerWidth - 1) >> 4) + 1);
        world_.exitSignLatch = false;
        if (!alive) return false;
        if (!report_.exitReached && atExitWithEveryPetFree(truncToInt(s.hero.x), truncToInt(s.hero.y))) {
            if (forcedDoors_)
                report_.exitBehindDoors = true;
            else
                report_.exitReached = true;
        }
        if (!forcedDoors_) touchExtraLives(s);
        return true;
    }

    // The extra-life actors' own update with the hero where it stands: one that goes is collected.
    void touchExtraLives(const SearchState& s) {
        // A cheap test first: the actor update below copies the whole list, so it is run just when
        // an uncollected extra life is close.
        bool near = false;
        for (std::size_t i = 0; i < lifeActors_.size(); ++i) {
            const Actor& a = lifeActors_[i];
            if (report_.targets[lifeTargets_[i]].reached) continue;
            if (std::fabs(double(a.x) - s.hero.x) < kExtraLifeNear &&
                std::fabs(double(a.y) - s.hero.y) < kExtraLifeNear)
                near = true;
        }
        if (!near) return;
        const KeepLevelState keep(world_);
        ActorSet set;
        set.actors = lifeActors_;
        GameStats stats = baseStats_;
        HeroView hero;
        hero.x = s.hero.x;
        hero.y = s.hero.y;
        hero.targetable = true;
        ActorReport actorReport;
        WorldEventList events;
        set.update(world_, stats, hero, 0, 0, nullptr, random_, events, actorReport);
        for (std::size_t i = 0; i < lifeActors_.size(); ++i) {
            bool stays = false;
            // An extra life is recognised by its exact starting position; one no longer found
            // there counts as collected.
            for (const Actor& a : set.actors)
                if (a.kind == ActorKind::ExtraLife && a.x == lifeActors_[i].x && a.y == lifeActors_[i].y) stays = true;
            if (!stays) report_.targets[lifeTargets_[i]].reached = true;
        }
    }

    // ---- shots ------------------------------------------------------------------------------------

    bool targetInRow(std::int32_t row, std::int32_t fromCol, std::int32_t dir) const {
        const auto found = shotRows_.find(row);
        if (found == shotRows_.end()) return false;
        for (std::int32_t c : found->second) {
            const std::int32_t d = (c - fromCol) * dir;
            if (d >= -1 && d <= kShotRangeTiles && pendingShotTarget(c, row)) return true;
        }
        return false;
    }

    bool targetInColumn(std::int32_t col, std::int32_t fromRow) const {
        const auto found = shotColumns_.find(col);
        if (found == shotColumns_.end()) return false;
        for (std::int32_t r : found->second) {
            // Rows grow downwards, so a target above gives a positive distance: from row 10 to row
            // 4 it is 6.
            const std::int32_t d = fromRow - r;
            if (d >= -1 && d <= kShotRangeTiles && pendingShotTarget(col, r)) return true;
        }
        return false;
    }

    // A cage not yet freed or a block not yet broken has a part in the cell.
    bool pendingShotTarget(std::int32_t c, std::int32_t r) const {
        for (std::size_t i = 0; i < world_.pets.size(); ++i) {
            const PetCage& cage = world_.pets[i];
            const bool part = (c == cage.tileX && r == cage.tileY) ||
                              (c == cage.tileX + 1 && (r == cage.tileY || r == cage.tileY - 1));
            if (part && !report_.targets[i].reached) return true;
        }
        // Cage cells are excluded here because the loop above has already answered for them;
        // without that, a freed cage, which the restore puts back, would pass for an unbroken
        // block and draw throws for ever.
        return blocksHit_.count({c, r}) == 0 && brokenBlocks_.count({c, r}) == 0 && world_.foregroundAt(c, r) != 0 &&
               !isCagePart(c, r);
    }

    bool isCagePart(std::int32_t c, std::int32_t r) const {
        for (const PetCage& cage : world_.pets)
            if ((c == cage.tileX && r == cage.tileY) ||
                (c == cage.tileX + 1 && (r == cage.tileY || r == cage.tileY - 1)))
                return true;
        return false;
    }

    // Throws rocks from the state wherever a pet or block waits in their line.
    void tryShots(const SearchState& s) {
        const Player& p = s.hero;
        if (p.climbing || p.dying || forcedDoors_) return;
        const std::int32_t handsCol = (roundToInt(p.x) + 7) >> 4;
        // The rows a standing and a crouching throw pass through: at y = 104, (104 + 12 + 4) >> 4
        // is row 7 and (104 + 22 + 4) >> 4 is row 8, so crouching can hit what a standing throw
        // misses.
        const std::int32_t standRow = truncToInt(double(p.y) + kShotHeight + kShotPoint) >> 4;
        const std::int32_t crouchRow = truncToInt(double(p.y) + kShotHeightCrouching + kShotPoint) >> 4;
        const auto test = [&](bool left, bool right, bool up, bool down) {
            // Packs x into the upper 32 bits, y into bits 8 to 23 and the controls and ground flag
            // into the lowest five. Many states share a pixel and differ in speed or time;
            // simulating the same throw for each would cost far more than it tells.
            const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(roundToInt(p.x))) << 32 |
                                      static_cast<std::uint64_t>(static_cast<std::uint16_t>(roundToInt(p.y))) << 8 |
                                      (left ? 1u : 0u) | (right ? 2u : 0u) | (up ? 4u : 0u) | (down ? 8u : 0u) |
                                      (p.onGround ? 16u : 0u);
            if (!shotsTried_.insert(key).second) return;
            throwRock(s, left, right, up, down);
        };
        for (std::int32_t dir : {-1, 1}) {
            if (targetInRow(standRow, handsCol, dir)) test(dir<0, dir> 0, false, false);
            if (p.onGround && targetInRow(crouchRow, handsCol, dir)) test(false, false, false, true);
        }
        const double ahead = p.facing > 0 ? kShotAheadRight : kShotAheadLeft;
        const std::int32_t upCol = truncToInt(double(p.x) + ahead + kShotPoint) >> 4;
        if (targetInColumn(upCol, standRow)) test(false, false, true, false);
    }

    // Plays one throw on a copy of the hero and follows the rock through the game's own update
    // until no shot is active. Freed pets are marked and hit blocks noted, then the world is put
    // back, so the searched state itself is unchanged.
    void throwRock(const SearchState& s, bool left, bool right, bool up, bool down) {
        report_.shotTests += 1;
        Player hero = s.hero;
        hero.fireCooldown = 0;
        Controls c;
        c.left = left;
        c.right = right;
        c.up = up;
        c.down = down;
        c.firePressed = true;
        placePlatforms(s.t);
        const KeepLevelState keep(world_);
        world_.exitUnlocked = true; // the last pet freed opens no door here
        GameStats stats = baseStats_;
        stats.weapon = static_cast<std::uint8_t>(kWeaponRocks);
        WorldEventList events;
        hero.update(c, world_, rideSet_, stats, nullptr, random_, events);
        ActorSet shots;
        // The hero's update leaves its shot in the pending list of the set it was given. The shot
        // is taken into a set of its own, so that it flies without the platforms, and the list is
        // cleared for the next user of rideSet_.
        shots.pending = std::move(rideSet_.pending);
        rideSet_.pending.clear();
        std::int32_t c0 = (roundToInt(hero.x) >> 4) - 1;
        std::int32_t c1 = c0 + 2;
        bool changed = !events.empty();
        for (std::int32_t tick = 0; tick < kShotTicksLimit; ++tick) {
            bool flying = false;
            for (const Actor& a : shots.actors) flying = flying || (a.active && a.kind == ActorKind::PlayerShot);
            // Before its first update the shot is still pending, so looking at the active actors
            // alone would end the loop at once.
            for (const Actor& a : shots.pending) flying = flying || (a.active && a.kind == ActorKind::PlayerShot);
            if (!flying) break;
            WorldEventList shotEvents;
            HeroView view;
            ActorReport actorReport;
            shots.update(world_, stats, view, 0, 0, nullptr, random_, shotEvents, actorReport);
            for (const WorldEvent& e : shotEvents) {
                std::int32_t col = e.x >> 4;
                if (e.kind == WorldEventKind::PetFreed) {
                    // Goes back from the event's position to the cage's anchor: an event at (176,
                    // 68) gives column 11 - 1 = 10 and row 80 >> 4 = 5.
                    const std::int32_t anchorX = (e.x >> 4) - 1;
                    const std::int32_t anchorY = (e.y + 12) >> 4;
                    for (std::size_t i = 0; i < basePets_.size(); ++i)
                        if (basePets_[i].tileX == anchorX && basePets_[i].tileY == anchorY)
                            report_.targets[i].reached = true;
                    col = anchorX;
                } else if (e.kind == WorldEventKind::TileBroken) {
                    blocksHit_.insert({e.x >> 4, e.y >> 4});
                } else {
                    continue;
                }
                changed = true;
                // Widens the band to be restored by what was hit. A cage at column 10 asks for
                // columns 9 to 13, and restoreColumns adds one more on either side.
                c0 = std::min(c0, col - 1);
                c1 = std::max(c1, col + 3);
            }
        }
        if (changed) restoreColumns(c0, c1);
        world_.pets = basePets_;
        world_.exitSignLatch = false;
    }

    // ---- the search -------------------------------------------------------------------------------

    // At most 3 x 3 x 4 moves.
    struct Moves {
        std::array<Move, 36> list{};
        std::size_t count = 0;
        const Move* begin() const { return list.data(); }
        const Move* end() const { return list.data() + count; }
    };

    // Leaves out controls that could make no difference, as each move multiplies the search. With
    // no ladder near, a standing hero without a running jump lift gets 3 directions times 3 jump
    // choices, 9 moves; a falling one gets 3, and one rising with lift left gets 6.
    Moves movesFor(const Player& p) const {
        Moves moves;
        const std::int32_t hands = roundToInt(p.x) + 7;
        const std::int32_t top = truncToInt(p.y);
        bool ladder = false;
        // Looks at 12 points around the hero, some outside its middle, so that the climbing moves
        // are on offer slightly before the ladder is reached.
        for (std::int32_t dx : {-12, 0, 12})
            for (std::int32_t dy : {-8, 8, 30, 46}) ladder = ladder || world_.isClimbable(hands + dx, top + dy);
        const bool canJump = p.onGround || p.climbing;
        const bool canHold = p.jumpHoldTicks > 0 && p.vy < 0;
        for (int h = 0; h < 3; ++h) {
            for (int v = 0; v < 3; ++v) {
                if (v == 1 && !(ladder || p.climbing)) continue;
                // Down is not offered on the ground unless the hero is climbing; crouching matters
                // for throws alone, and tryShots handles those.
                if (v == 2 && !(p.climbing || (ladder && !p.onGround))) continue;
                for (int j = 0; j < 4; ++j) {
                    if ((j == 1 || j == 2) && !canJump) continue;
                    if (j == 3 && !canHold) continue;
                    Controls c;
                    c.left = h == 1;
                    c.right = h == 2;
                    c.up = v == 1;
                    c.down = v == 2;
                    Move m{c, c};
                    // Both start with the same press; letting go after the first tick gives the
                    // lower jump, which can fit where a full one cannot.
                    if (j == 1 || j == 2) { // pressed, then held on (1) or let go (2)
                        m.first.jumpPressed = true;
                        m.first.jumpHeld = true;
                        m.rest.jumpHeld = j == 1;
                    } else if (j == 3) {
                        m.first.jumpHeld = true;
                        m.rest.jumpHeld = true;
                    }
                    moves.list[moves.count++] = m;
                }
            }
        }
        return moves;
    }

    bool outOfTime() const {
        // Zero or less means no limit. The time counts from the start of run(), so all runs share
        // it.
        if (options_.maxSeconds <= 0) return false;
        return std::chrono::duration<double>(Clock::now() - started_).count() > options_.maxSeconds;
    }

    // Explores one terrain from the starting position at tick 0. The visited set is new for each
    // run, because changed terrain can lead on from states seen before.
    void explore() {
        StateKeySet visited;
        std::deque<SearchState> queue;
        SearchState first;
        first.hero = start_;
        visited.insert(keyOf(first));
        queue.push_back(first);
        report_.states += 1;
        tryShots(first);
        std::size_t expanded = 0;
        const std::int32_t ticks = std::max(1, options_.ticksPerMove);
        while (!queue.empty()) {
            // Reads the clock once per 1024 expanded states, to keep its cost out of the inner
            // work.
            if ((++expanded & 1023) == 0 && outOfTime()) {
                report_.cutOff = true;
                return;
            }
            // A copy, because pop_front destroys the element that front() refers to.
            const SearchState s = queue.front();
            queue.pop_front();
            for (const Move& m : movesFor(s.hero)) {
                SearchState next = s;
                bool alive = true;
                // Marks are made on each tick, but the key is taken at the end of the move, so
                // something touched halfway counts even when the resulting state is dropped as
                // known.
                for (std::int32_t i = 0; i < ticks && alive; ++i) alive = stepTick(next, i == 0 ? m.first : m.rest);
                if (!alive) continue;
                if (!visited.insert(keyOf(next))) continue;
                // The limit applies to one run's distinct states, while report_.states adds up
                // over all runs.
                if (visited.size() > options_.maxStates) {
                    report_.cutOff = true;
                    return;
                }
                report_.states += 1;
                tryShots(next);
                queue.push_back(next);
            }
        }
    }

    ReachOptions options_;
    WorldLevel world_;
    GameStats baseStats_;
    Player start_;
    ReachReport report_;
    // Begins at a fixed value and runs on through the hero, extra-life and shot updates, so that
    // the same level and options draw the same sequence.
    std::uint32_t random_ = 1;
    Clock::time_point started_{};

    std::vector<Actor> platforms_;
    std::vector<PlatformPath> paths_;
    ActorSet rideSet_; // the platforms the hero may ride, placed for the tick being stepped
    std::vector<Actor> lifeActors_;
    std::vector<std::size_t> lifeTargets_; // report_.targets index of each extra life

    std::unordered_map<std::size_t, std::size_t> pickupAt_;                   // cell index -> report_.targets index
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> shotRows_;    // row -> columns of shot targets
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> shotColumns_; // column -> rows
    std::unordered_set<std::uint64_t> shotsTried_;

    std::vector<std::uint16_t> baseCells_;
    std::vector<std::uint8_t> baseForeground_;
    std::vector<PetCage> basePets_;
    // Hit by a rock in some run; such a block gets no further throws. Those that run() has truly
    // removed from the map are also in brokenBlocks_.
    std::set<std::pair<std::int32_t, std::int32_t>> blocksHit_;
    std::set<std::pair<std::int32_t, std::int32_t>> brokenBlocks_;
    bool doorsOpen_ = false;
    bool forcedDoors_ = false;
};

} // namespace

std::vector<ReachTarget> pickupCells(const WorldLevel& world) {
    std::vector<ReachTarget> out;
    // Touching may change the map, so it is done on a copy while the loop reads the cells from the
    // untouched original.
    WorldLevel probe = world;
    for (std::int32_t r = 0; r < world.level.heightTiles; ++r) {
        for (std::int32_t c = 0; c < world.level.widthTiles; ++c) {
            if (!cell::isSpecial(world.cellAt(c, r))) continue;
            const KeepLevelState keep(probe);
            WorldEventList events;
            // A box of one pixel at the cell's corner touches this cell alone, so the events
            // belong to it. A cell that gives several of the wanted events yields several targets.
            probe.touchSpecialTiles(c * 16, r * 16, 1, 1, events);
            for (const WorldEvent& e : events) {
                if (e.kind != WorldEventKind::Points && e.kind != WorldEventKind::Health &&
                    e.kind != WorldEventKind::Weapon)
                    continue;
                ReachTarget target;
                target.kind = ReachTargetKind::Pickup;
                target.tileX = c;
                target.tileY = r;
                target.event = e.kind;
                target.value = e.value;
                out.push_back(target);
            }
        }
    }
    return out;
}

std::size_t ReachReport::count(ReachTargetKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(targets.begin(), targets.end(), [kind](const ReachTarget& t) { return t.kind == kind; }));
}

std::size_t ReachReport::reachedCount(ReachTargetKind kind) const {
    return static_cast<std::size_t>(std::count_if(
        targets.begin(), targets.end(), [kind](const ReachTarget& t) { return t.kind == kind && t.reached; }));
}

// A level without an exit passes on its targets alone. Otherwise exitReached is needed too, which
// run() leaves set just when every pet can be freed.
bool ReachReport::allReachable() const {
    for (const ReachTarget& t : targets)
        if (!t.reached) return false;
    return !hasExit || exitReached;
}

ReachReport checkReachability(const Level& level, std::int32_t levelNumber, std::int32_t skill,
                              const ReachOptions& options) {
    Search search(level, levelNumber, skill, options);
    return search.run();
}

std::string targetName(const ReachTarget& target) {
    switch (target.kind) {
    case ReachTargetKind::Pet:
        return target.value != 0 ? "dog" : "cat";
    case ReachTargetKind::ExtraLife:
        return "extra life";
    case ReachTargetKind::Pickup:
        // A pickup is named by the event it gave, in the switch below; what is neither health nor
        // a weapon is named by its points.
        break;
    }
    switch (target.event) {
    case WorldEventKind::Health:
        return "health";
    case WorldEventKind::Weapon:
        return std::string("weapon ") + weaponName(target.value);
    default:
        return std::to_string(target.value) + " points";
    }
}

} // namespace romp::mapcheck
