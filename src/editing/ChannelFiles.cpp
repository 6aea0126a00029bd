#include "editing/ChannelFiles.h"

namespace pictaro {

namespace {

// Where the extension starts, or npos. A dot that begins the last component names a hidden file,
// not an extension.
std::string::size_type extensionStart(const std::string& name) {
  const std::string::size_type slash = name.rfind('/');
  const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return std::string::npos;
  return dot;
}

}  // namespace

std::string IEStripExtension(const std::string& name) {
  const auto dot = extensionStart(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string IEExtensionOf(const std::string& name) {
  const auto dot = extensionStart(name);
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string IEChannelFileName(const std::string& name, std::string_view suffix, const std::string& sourceName) {
  return IEStripExtension(name) + std::string(suffix) + IEExtensionOf(sourceName);
}

}  // namespace pictaro
