// romp-dat render-map. Filled in with the level loader and the tile-map renderer.

#include "Commands.h"

namespace rompdat {

int cmdRenderMap(const Args&) { return dataError("render-map is not available in this build yet"); }

} // namespace rompdat
