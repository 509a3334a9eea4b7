// romp-dat render-speaker and decode-voc. Filled in with the speaker and sample decoders.

#include "Commands.h"

namespace rompdat {

int cmdRenderSpeaker(const Args&) { return dataError("render-speaker is not available in this build yet"); }
int cmdDecodeVoc(const Args&) { return dataError("decode-voc is not available in this build yet"); }

} // namespace rompdat
