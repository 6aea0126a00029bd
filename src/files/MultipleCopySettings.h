#pragma once
// Multiple Copy/Rename's working values as the settings keep them (MCopy_*). The copy count is
// not kept: the dialog starts at one copy every time.

#include "files/MultipleCopyNames.h"
#include "settings/Settings.h"

namespace pictaro {

// The settings' working values with `copies` copies, and the other way round.
TMultipleCopyValues multipleCopyValues(const pictaro::Settings& settings, int copies);
void storeMultipleCopyValues(pictaro::Settings& settings, const TMultipleCopyValues& values);

}  // namespace pictaro
