#pragma once
// What the save dialog offers and how its answer becomes a file: the writable formats of the
// registry as file types, the extension a bare name gets, and the save options the "Advanced"
// button edits. No windows; any thread, once the registry is frozen.

#include <string>
#include <vector>

#include "imaging/IOParams.h"

namespace pictaro {

struct TSaveFileType {
  int FormatId = 0;
  std::string Filter;                   // "JPEG Bitmap (*.jpg *.jpeg *.jpe *.jif)"
  std::vector<std::string> Extensions;  // lower case, without dots; never empty
};

// One type per registry entry that has a writer and at least one extension, in registry order.
// Built anew on every call: the registry is the only list.
std::vector<TSaveFileType> writableFileTypes();

// The position in `types` of the format a file name's extension names; -1 when none.
int fileTypeIndexOf(const std::vector<TSaveFileType>& types, const std::string& fileName);

// `name` with the type's first extension appended when it has no extension of its own; a name
// with any extension is kept as typed.
std::string withTypeExtension(const std::string& name, const TSaveFileType& type);

// The proposed name for a file: its name without folder and without extension.
std::string proposedSaveName(const std::string& path);

// Copies the options the save-options dialog edits (JPEG quality, PNG compression and
// interlace, TIFF compression, GIF interlace, BMP compression, PCX and TGA compression) and
// nothing else: what describes the loaded file stays.
void copySaveOptions(const TIOParams& from, TIOParams& to);

}  // namespace pictaro
