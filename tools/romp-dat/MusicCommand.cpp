// romp-dat render-music. Filled in with the IMF player.

#include "Commands.h"

namespace rompdat {

int cmdRenderMusic(const Args&) { return dataError("render-music is not available in this build yet"); }

} // namespace rompdat
