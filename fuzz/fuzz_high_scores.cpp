// Reads arbitrary bytes as a high-score file through loadHighScores, then checks the table: one to
// ten entries, best first, no bar in a name, and the table saved and loaded again is the same.

#include "game/HighScores.h"
#include "support/ScratchFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::ScratchFolder folder;
    if (!folder.write("score.qz1", data, size)) return 0;
    const auto table = romp::loadHighScores(folder.path() / "score.qz1");
    if (table.empty() || table.size() > romp::kHighScoreCount) std::abort();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name.find('|') != std::string::npos) std::abort();
        if (i > 0 && table[i - 1].score < table[i].score) std::abort();
    }
    // The lines saveHighScores writes (without its flush to the disk, which would slow every input
    // down), loaded again.
    std::string text;
    for (const romp::HighScoreEntry& e : table)
        text += e.name + "|" + std::to_string(e.score) + "|" + std::to_string(e.level) + "\n";
    if (!folder.write("again.qz1", reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) return 0;
    if (!(romp::loadHighScores(folder.path() / "again.qz1") == table)) std::abort();
    return 0;
}
