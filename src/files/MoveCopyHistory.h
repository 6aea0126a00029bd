#pragma once
// The destinations Move and Copy were sent to, newest first, kept in "history.txt": one folder
// per line, exactly as the Folder field read, no two lines equal (compared byte for byte). No
// Qt; interface thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictaro {

// Where the history lives: beside the program when `programFolder` is writable, else
// `$XDG_DATA_HOME/Pictaro/history.txt` (`~/.local/share` when that is unset). `env` looks an
// environment variable up (nothing when unset).
std::string historyFilePath(const std::string& programFolder,
                            const std::function<std::optional<std::string>(const char*)>& env);

class TMoveCopyHistory {
 public:
  // Reads `file`; a missing or unreadable file is an empty history. Blank lines are dropped and
  // CR LF line ends read as LF.
  explicit TMoveCopyHistory(std::string file);

  const std::vector<std::string>& entries() const { return m_entries; }
  // Puts `folder` first unless an equal entry exists: that one keeps its place. True when added.
  bool add(const std::string& folder);
  // The folder a dialog opens on: the first entry while it names an existing folder.
  std::optional<std::string> openingFolder() const;
  // Writes every entry, newest first, through the atomic write; the folder is created when
  // missing. A history file without write permission stays as it is (that freezes the
  // history). True when the file now holds the entries.
  bool save() const;
  const std::string& file() const { return m_file; }

 private:
  std::string m_file;
  std::vector<std::string> m_entries;
};

// The destination folder of a Folder field: empty stays empty, a text ending in "/" stays as it
// is, any other text gets "/" appended.
std::string normalDir(const std::string& text);

}  // namespace pictaro
