#pragma once
// The translation component: one selected language file, applied to windows and messages.
// English is always the fallback: no file selected, a missing file, a broken file or a text
// without entry all leave the English text, silently. Interface thread only.

#include <QDateTime>
#include <QString>

#include "shell/PoCatalog.h"

class QWidget;

namespace pictaro {

// A window may set this property to name its msgctxt; otherwise its class name (without a
// namespace) is used, and for plain Qt classes its objectName.
inline constexpr char kLangContextProperty[] = "langContext";

class TLangChanger {
 public:
  enum class FileState {
    None,     // no file selected (empty path)
    Missing,  // the file does not exist: English, and nothing to report
    Loaded,   // translations in use
    Invalid,  // the file exists but could not be read or parsed: English; see error()
  };

  // Selects the language file at `path` for the next translations. Selecting the same,
  // unchanged file again keeps the texts already read.
  FileState SetLangFile(const QString& path);

  // Replaces the texts of `window` and its widgets, actions and menus by their translations
  // under the window's context: window title, button, label, group-box and tab texts, tool
  // tips, status tips, action texts and menu titles. Texts without an entry stay. Child
  // windows (dialogs owned by `window`) are left to their own translation.
  void TranslateForm(QWidget* window) const;

  // The translation of a message (no context); the text itself when there is none.
  QString TranslateMessage(const QString& english) const;

  // The translation of `english` in `context`; a dialog text without its own entry falls back
  // to the message of the same text, then to the text itself.
  QString translate(const QString& context, const QString& english) const;

  // The context under which TranslateForm looks up `window`'s texts.
  static QString contextOf(const QWidget* window);

  FileState state() const { return m_state; }
  const QString& fileName() const { return m_path; }
  // Why the selected file is not in use (state Invalid); empty otherwise.
  const QString& error() const { return m_error; }

 private:
  PoCatalog m_catalog;
  QString m_path;
  QDateTime m_modified;
  qint64 m_size = -1;
  FileState m_state = FileState::None;
  QString m_error;
};

}  // namespace pictaro
