#pragma once
// What the main window must redo after the settings dialog closed with OK, beyond the steps it
// takes every time (orientation, the preview's default size, the thumbnail size): decided from
// the settings before and after, without a window.

#include "settings/Settings.h"

namespace pictaro {

struct SettingsChanges {
  // "Image Number" or "File Name" was switched: the grid is filled again with the new captions.
  bool refillGrid = false;
  // The starting folder is another one: the folder list goes there (when it exists) as the window
  // becomes active again. An unchanged starting folder leaves the user where they are.
  bool openStartFolder = false;
  bool operator==(const SettingsChanges&) const = default;
};

SettingsChanges settingsChanges(const Settings& before, const Settings& after);

}  // namespace pictaro
