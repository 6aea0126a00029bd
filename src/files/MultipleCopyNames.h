#pragma once
// The names and folders of Multiple Copy/Rename, without windows: each copy of a source file is
// named stem [+ tag 1] [+ tag 2] + copy number [+ "of" + copies] + extension, the parts joined by
// the chosen separator, and goes to the chosen output folder or beside its source (optionally in
// a child folder there). No Qt; any thread.

#include <string>

namespace pictaro {

// The dialog's working values, as the settings keep them (MCopy_*), plus the copy count, which
// the settings do not keep.
struct TMultipleCopyValues {
  int copies = 1;
  int separator = 0;  // 0 hyphen, 1 underscore, 2 none; anything else a blank
  bool modify = false;
  std::string tag1;
  std::string tag2;
  bool series = false;
  std::string folder;        // the output folder while sameFolder is off
  bool sameFolder = false;   // beside each source file
  bool childFolder = false;  // only with sameFolder: in `childName` below the source's folder
  std::string childName;
};

// "-", "_", "" or " " for the separator index.
std::string separatorText(int separator);

// The file name of copy `number` (1-based) of `source` (a path or a bare name). The stem is the
// name before its last dot; a name without a dot has no extension.
std::string multipleCopyName(const std::string& source, int number, const TMultipleCopyValues& values);

// The folder the copies of `source` go to, without a trailing "/": the output folder, or the
// source's own folder, followed by the child folder when asked for. Empty when the output folder
// is empty.
std::string multipleCopyFolder(const std::string& source, const TMultipleCopyValues& values);

// The folder part of `path` without a trailing "/" ("/" for a file in the root, "" for a bare
// name), and the name after the last "/".
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

// `folder` + "/" + `name`, with no doubled "/".
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace pictaro
