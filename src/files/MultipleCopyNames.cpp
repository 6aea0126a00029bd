/*
 * Builds copy names and folders from plain strings, splitting paths only at "/". multipleCopyName
 * splits the file name at its last dot and joins the parts with the chosen separator. For example,
 * "a/photo.jpg" as copy 2 of 3, with separator 0 and series on, becomes "photo-2-of-3.jpg".
 */
#include "files/MultipleCopyNames.h"

namespace pictaro {

std::string separatorText(int separator) {
  switch (separator) {
    case 0: return "-";
    case 1: return "_";
    // With no separator the parts run together, as in "photo2.jpg".
    case 2: return "";
    default: return " ";
  }
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // A folder that already ends in "/" gets no second one.
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string multipleCopyName(const std::string& source, int number, const TMultipleCopyValues& values) {
  const std::string fileName = nameOf(source);
  // A name that starts with its only dot has an empty stem: ".hidden" gives "-1.hidden".
  const std::size_t dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
  const std::string separator = separatorText(values.separator);

  std::string name = stem;
  if (values.modify) {
    if (!values.tag1.empty()) name += separator + values.tag1;
    if (!values.tag2.empty()) name += separator + values.tag2;
  }
  name += separator + std::to_string(number);
  if (values.series) name += separator + "of" + separator + std::to_string(values.copies);
  return name + extension;
}

std::string multipleCopyFolder(const std::string& source, const TMultipleCopyValues& values) {
  std::string folder = values.sameFolder ? folderOf(source) : values.folder;
  // The child folder applies only beside the source; an output folder is used as it is.
  if (values.sameFolder && values.childFolder && !values.childName.empty()) folder = joinPath(folder, values.childName);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace pictaro
