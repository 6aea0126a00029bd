/*
 * Compares the settings before and after the dialog, flagging a grid refill when either caption
 * switch changed and a folder jump when the starting folder changed.
 */
#include "settings/SettingsChanges.h"

namespace pictaro {

SettingsChanges settingsChanges(const Settings& before, const Settings& after) {
  SettingsChanges changes;
  changes.refillGrid = before.ShowIN != after.ShowIN || before.ShowFN != after.ShowFN;
  changes.openStartFolder = before.FolderStart != after.FolderStart;
  return changes;
}

}  // namespace pictaro
