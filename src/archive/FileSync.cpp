#include "archive/FileSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace romp {

void fileWritten() {
#ifdef __EMSCRIPTEN__
    // The page's persist function (web/pre.js) merges requests made while a copy is under way.
    EM_ASM({
        if (Module["rompPersist"]) Module["rompPersist"]();
    });
#endif
}

} // namespace romp
