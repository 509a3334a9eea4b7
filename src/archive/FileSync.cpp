#include "archive/FileSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>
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

void offerFile(const std::filesystem::path& file, const char* mimeType) {
#ifdef __EMSCRIPTEN__
    const std::string path = file.string();
    EM_ASM(
        {
            if (Module["rompDownload"]) Module["rompDownload"](UTF8ToString($0), UTF8ToString($1));
        },
        path.c_str(), mimeType);
#else
    (void)file;
    (void)mimeType;
#endif
}

} // namespace romp
