/*
 * Copies the MCopy_* settings into TMultipleCopyValues and back, one field at a time. The copy
 * count comes from the caller and is never stored, so a round trip keeps every field except
 * copies.
 */
#include "files/MultipleCopySettings.h"

namespace pictaro {

TMultipleCopyValues multipleCopyValues(const pictaro::Settings& settings, int copies) {
  TMultipleCopyValues values;
  values.copies = copies;
  values.separator = settings.MCopy_Separ;
  values.modify = settings.MCopy_Modify;
  values.tag1 = settings.MCopy_Tag1;
  values.tag2 = settings.MCopy_Tag2;
  values.series = settings.MCopy_Series;
  values.folder = settings.MCopy_Folder;
  values.sameFolder = settings.MCopy_SameFolder;
  // The settings' names cross here: MCopy_SubFolder1 is the on/off switch and MCopy_SubFolder is
  // the folder name.
  values.childFolder = settings.MCopy_SubFolder1;
  values.childName = settings.MCopy_SubFolder;
  return values;
}

void storeMultipleCopyValues(pictaro::Settings& settings, const TMultipleCopyValues& values) {
  settings.MCopy_Separ = values.separator;
  settings.MCopy_Modify = values.modify;
  settings.MCopy_Tag1 = values.tag1;
  settings.MCopy_Tag2 = values.tag2;
  settings.MCopy_Series = values.series;
  settings.MCopy_Folder = values.folder;
  settings.MCopy_SameFolder = values.sameFolder;
  settings.MCopy_SubFolder1 = values.childFolder;
  settings.MCopy_SubFolder = values.childName;
}

}  // namespace pictaro
