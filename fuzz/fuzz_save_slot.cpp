// Reads arbitrary bytes as a save-slot file through readSlot, then checks the record: skill and
// weapon in range, and a valid record's file text, written again, reads back the same (when its
// name can be written as one line).

#include "game/SaveSlots.h"
#include "support/ScratchFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::ScratchFolder folder;
    if (!folder.write(romp::slotFileName(1, 3), data, size)) return 0;
    const romp::SaveRecord r = romp::readSlot(folder.path(), 1, 3);
    if (!r.valid) {
        if (!(r == romp::SaveRecord{})) std::abort(); // an unreadable slot is the default record
        return 0;
    }
    if (r.skill < 0 || r.skill > 2 || r.weapon > 4) std::abort();
    if (r.name.find_first_of("\r\n") != std::string::npos) return 0;
    // The text writeSlot writes (without its flush to the disk, which would slow every input down).
    const std::string text = romp::slotFileText(r);
    if (!folder.write(romp::slotFileName(1, 4), reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
        return 0;
    if (!(romp::readSlot(folder.path(), 1, 4) == r)) std::abort();
    return 0;
}
