/*
 * Builds each episode record afresh from constants, reading no file. The three episodes share
 * their picture and music names, while title, archive name and score file follow from the number.
 * Only episode 1 gets levels and demo files; episodes 2 and 3 leave both lists empty, so code
 * walking them must cope with that.
 */
#include "catalogue/Episode.h"

namespace romp {
namespace {

// Indexed by episode number minus one, so the order must follow the numbering.
const char* const kEpisodeTitles[3] = {
    "Episode 1: The Underworld of Baron Mortis",
    "Episode 2: The Haunted Mansion",
    "Episode 3: Baron Mortis's Castle",
};

// Episode 1's levels in playing order; the map names are not in numeric order.
std::vector<LevelInfo> episodeOneLevels() {
    // clang-format off
    return {
        {1,  "lev1",   "main.imf",     "qz1_h1.txt",  "Level 1: The Graveyard"},
        {2,  "lev2",   "bachromp.imf", "qz1_h2.txt",  "Level 2: Haunted Woods"},
        {3,  "grave3", "demons.imf",   "qz1_h3.txt",  "Level 3: Cemetery Crypts"},
        {4,  "lev4",   "vulture.imf",  "qz1_h4.txt",  "Level 4: Witch's Lair"},
        {5,  "lev11",  "caveromp.imf", "qz1_h5.txt",  "Level 5: Subterranean Caverns"},
        {6,  "lev10",  "caveromp.imf", "qz1_h6.txt",  "Level 6: Deep Dungeons"},
        {7,  "lev6",   "demons.imf",   "qz1_h7.txt",  "Level 7: Demon Halls"},
        {8,  "lev7",   "vulture.imf",  "qz1_h8.txt",  "Level 8: Tower of Terror"},
        {9,  "lev8",   "bachromp.imf", "qz1_h9.txt",  "Level 9: Castle Ramparts"},
        {10, "lev5",   "cyclops.imf",  "qz1_h10.txt", "Level 10: Cyclops' Keep"},
    };
    // clang-format on
}

} // namespace

// The number must be 1, 2 or 3, because it indexes the title table directly. For 2 the derived
// names are "ROMP2.DAT" and "score.qz2".
Episode catalogueEpisode(int number) {
    Episode e;
    e.number = number;
    e.title = kEpisodeTitles[number - 1];
    e.archiveName = "ROMP" + std::to_string(number) + ".DAT";
    e.scoreFile = "score.qz" + std::to_string(number);
    e.logoPicture = "ortaq";
    e.logoMusic = "vortfnfr.imf";
    e.introPicture = "intro";
    e.titlePicture = "title";
    e.titleMusic = "main.imf";
    e.skillPicture = "choose";
    e.statusPicture = "stat";
    e.goodbyeMusic = "goodbye.imf";
    if (number == 1) {
        // Level numbers start at 1 but the vector at 0: level 5 sits at index 4 and uses map
        // "lev11".
        e.levels = episodeOneLevels();
        e.demoFiles = {"qz1_d1.bin", "qz1_d2.bin", "qz1_d3.bin"};
    }
    return e;
}

std::vector<Episode> episodeCatalogue() { return {catalogueEpisode(1), catalogueEpisode(2), catalogueEpisode(3)}; }

} // namespace romp
