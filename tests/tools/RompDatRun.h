#pragma once
// The build's own romp-dat, run as a real process by the tools' tests.

#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace romptest {

inline const std::filesystem::path kRompDat = ROMP_DAT_EXE;

// romp-dat with `args`, working in `dir`.
inline ProcessResult runRompDat(const std::vector<std::string>& args, const TempDir& dir) {
    return runProcess(kRompDat, args, dir.path());
}

} // namespace romptest
