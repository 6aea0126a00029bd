/*
 * Keeps the destination history on disk and works out where it lives: the constructor reads the
 * lines once, add and openingFolder work on them in memory, and save writes them all back.
 */
#include "files/MoveCopyHistory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/AtomicFile.h"
#include "files/FileOps.h"

namespace pictaro {

std::string historyFilePath(const std::string& programFolder,
                            const std::function<std::optional<std::string>(const char*)>& env) {
  // The program's folder wins only when it can be written to; otherwise XDG_DATA_HOME, then HOME's
  // .local/share, then /tmp.
  if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0) return programFolder + "/history.txt";
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  std::string data;
  if (const auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    data = *xdg;
  } else if (const auto home = env("HOME"); home && !home->empty()) {
    data = *home + "/.local/share";
  } else {
    data = "/tmp";
  }
  return data + "/Pictaro/history.txt";
}

TMoveCopyHistory::TMoveCopyHistory(std::string file) : m_file(std::move(file)) {
  std::ifstream in(m_file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A file edited by hand may repeat a line; the first stays.
    if (!line.empty() && std::find(m_entries.begin(), m_entries.end(), line) == m_entries.end())
      m_entries.push_back(line);
  }
}

bool TMoveCopyHistory::add(const std::string& folder) {
  if (folder.empty() || std::find(m_entries.begin(), m_entries.end(), folder) != m_entries.end()) return false;
  // New entries go first, so the list stays newest first.
  m_entries.insert(m_entries.begin(), folder);
  return true;
}

std::optional<std::string> TMoveCopyHistory::openingFolder() const {
  // Only the first entry is tried; a missing first folder gives nothing even when later ones
  // exist.
  if (m_entries.empty() || !folderExists(m_entries.front())) return std::nullopt;
  return m_entries.front();
}

bool TMoveCopyHistory::save() const {
  struct stat st {};
  // An existing file with no write bit for anyone is left untouched and counts as not saved.
  if (::stat(m_file.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(m_file).parent_path(), ignored);
  std::string text;
  for (const std::string& entry : m_entries) text += entry + '\n';
  return base::WriteFileAtomic(m_file, text.data(), text.size(), 0644).ok();
}

std::string normalDir(const std::string& text) {
  // For example "/data/photos" becomes "/data/photos/".
  if (text.empty() || text.back() == '/') return text;
  return text + '/';
}

}  // namespace pictaro
