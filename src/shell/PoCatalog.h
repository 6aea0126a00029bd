#pragma once
// The texts of one language file: a gettext PO catalogue. Dialog texts carry the window class
// as msgctxt, messages carry none; the English text is the msgid. Fuzzy and plural entries are
// read but never used. A file that does not parse yields an empty catalogue and a reason, so
// a broken translation can never take the program down: it simply speaks English.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace pictaro {

struct PoEntry {
  QString context;      // empty for messages
  QString id;           // the English text
  QString translation;  // empty when the entry is untranslated
};

class PoCatalog {
 public:
  // Files above this size are refused unread; a language file is a few kilobytes.
  static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

  // Replaces the catalogue by the entries of `data`. On failure the catalogue is empty and
  // `error` (when given) reads "line N: reason".
  bool parse(const QByteArray& data, QString* error = nullptr);

  // parse() on the contents of the file at `path`; errors name the file.
  bool load(const QString& path, QString* error = nullptr);

  void clear();

  // The translation of `id` in `context`, or nullptr when there is none (no entry, or an
  // entry whose msgstr is empty).
  const QString* find(const QString& context, const QString& id) const;

  // Every usable entry, untranslated ones included, in file order.
  const QList<PoEntry>& entries() const { return m_entries; }

 private:
  QList<PoEntry> m_entries;
  QHash<QString, qsizetype> m_index;  // context + '\x04' + id -> position in m_entries
};

}  // namespace pictaro
