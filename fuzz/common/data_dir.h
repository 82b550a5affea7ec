// Fuzz targets find the generated data tree of their build through
// TAVO_FUZZ_DATA_DIR, set at compile time.
#pragma once

#include "platform/machine_settings.h"

namespace fuzz {

inline void UseBuildDataDirectory() {
#ifdef TAVO_FUZZ_DATA_DIR
  platform::OverrideMachineSetting(platform::kSettingsKey, "InstallPath", TAVO_FUZZ_DATA_DIR);
#endif
}

}  // namespace fuzz
