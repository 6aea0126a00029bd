/*
 * Reads a gettext PO file in two passes. Parser walks the bytes line by line and collects RawEntry
 * records that are still in the file's encoding. PoCatalog::parse then takes the character set
 * from the header entry, decodes each usable entry and indexes it by context plus id. load puts
 * file opening and a size limit in front of parse. Any failure clears the catalogue and reports a
 * line and a reason, so callers get every entry or none. find answers lookups through the index
 * that parse builds.
 */
#include "shell/PoCatalog.h"

#include <QFile>
#include <QStringDecoder>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pictaro {

namespace {

// An entry as written, before its bytes are decoded with the file's character set.
struct RawEntry {
  // nullopt means no msgctxt line appeared, while msgctxt "" gives a present but empty context;
  // the header test in parse tells the two apart.
  std::optional<std::string> context;
  std::string id;
  std::string str;
  bool hasId = false;
  bool hasStr = false;
  bool plural = false;
  bool fuzzy = false;
  // The line of the entry's first keyword, which error reports about the whole entry use.
  int line = 0;

  // Only keywords count, so a pending fuzzy flag on its own leaves the entry empty.
  bool empty() const { return !context && !hasId && !hasStr; }
};

struct ParseFailure {
  int line;
  QString reason;
};

// '\n' is absent because run() has already split the data on it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads one C-style quoted string that must make up all of `s` (trimmed).
std::optional<std::string> parseQuoted(std::string_view s, QString* reason) {
  // Example: `"a\"b"` yields a"b, and `"x" y` fails on the text after the closing quote.
  if (s.empty() || s.front() != '"') {
    *reason = QStringLiteral("a quoted string was expected");
    return std::nullopt;
  }
  std::string out;
  size_t i = 1;
  for (;;) {
    if (i >= s.size()) {
      *reason = QStringLiteral("the string is not closed");
      return std::nullopt;
    }
    const char c = s[i++];
    if (c == '"') break;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) {
      *reason = QStringLiteral("the string is not closed");
      return std::nullopt;
    }
    switch (const char e = s[i++]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '"':
      case '\\':
      case '\'':
      case '?': out += e; break;
      // Escapes outside this list fail the whole string, octal and \x forms included.
      default: *reason = QStringLiteral("unknown escape sequence \\%1").arg(QChar::fromLatin1(e)); return std::nullopt;
    }
  }
  if (!trimmed(s.substr(i)).empty()) {
    *reason = QStringLiteral("unexpected text after the closing quote");
    return std::nullopt;
  }
  return out;
}

class Parser {
 public:
  // Splits `data` into raw entries; the header entry (empty msgid, no context) is among them.
  std::optional<ParseFailure> run(std::string_view data, std::vector<RawEntry>& out) {
    // Skips a leading UTF-8 byte-order mark.
    if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
    // The last line has no '\n', so substr(0, npos) takes the rest of the data and the loop ends
    // after handling it.
    for (int lineNo = 1;; ++lineNo) {
      const size_t nl = data.find('\n');
      QString reason;
      // Failures are reported on the current line by default; handleLine moves this to the entry's
      // first line when the problem is an unfinished entry.
      m_failLine = lineNo;
      if (!handleLine(trimmed(data.substr(0, nl)), lineNo, out, &reason)) return ParseFailure{m_failLine, reason};
      if (nl == std::string_view::npos) break;
      data.remove_prefix(nl + 1);
    }
    // The end of the data closes the last entry the same way a blank line does.
    if (!m_current.empty()) {
      if (!m_current.hasStr) return ParseFailure{m_current.line, QStringLiteral("the entry has no msgstr")};
      finish(out);
    }
    return std::nullopt;
  }

 private:
  enum class Field { None, Context, Id, IdPlural, Str, StrIndexed };

  // An entry ends at a blank line, at a comment, or at a new msgctxt or msgid after its msgstr. A
  // line that holds only a quoted string continues the field named by m_field.
  bool handleLine(std::string_view line, int lineNo, std::vector<RawEntry>& out, QString* reason) {
    if (line.empty()) {
      if (m_current.empty()) return true;
      if (!m_current.hasStr) {
        m_failLine = m_current.line;  // the entry that is cut short, not the blank line
        return fail(reason, "the entry has no msgstr");
      }
      finish(out);
      return true;
    }
    if (line.front() == '#') {
      if (!m_current.empty()) {
        if (!m_current.hasStr) return fail(reason, "a comment inside an entry");
        finish(out);
      }
      // Several "#," lines before one entry combine; start() hands the flag to the next entry that
      // begins.
      if (line.substr(0, 2) == "#,") m_nextFuzzy = m_nextFuzzy || hasFuzzyFlag(line.substr(2));
      return true;
    }
    if (line.front() == '"') {
      auto text = parseQuoted(line, reason);
      if (!text) return false;
      // Continuation lines append to the current field. Text for msgid_plural and msgstr[n] goes
      // into m_scratch and is discarded.
      std::string* target = fieldText();
      if (!target) return fail(reason, "a string without a keyword before it");
      *target += *text;
      return true;
    }

    // Brackets belong to the keyword so that "msgstr[0]" is read as one word. A blank must follow
    // the keyword, so `msgid"x"` fails as unexpected text.
    size_t k = 0;
    while (k < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_' || line[k] == '[' || line[k] == ']'))
      ++k;
    const std::string_view keyword = line.substr(0, k);
    if (k == line.size() || !isBlank(line[k])) return fail(reason, "unexpected text");
    auto text = parseQuoted(trimmed(line.substr(k)), reason);
    if (!text) return false;

    if (keyword == "msgctxt") {
      // A complete entry is closed here, so entries need no blank line between them.
      if (m_current.hasStr) finish(out);
      if (!m_current.empty()) return fail(reason, "msgctxt inside an entry");
      start(lineNo);
      m_current.context = std::move(*text);
      m_field = Field::Context;
    } else if (keyword == "msgid") {
      if (m_current.hasStr) finish(out);
      if (m_current.hasId) return fail(reason, "a second msgid in one entry");
      // If a msgctxt already opened this entry, start() has run and is not repeated.
      if (m_current.empty()) start(lineNo);
      m_current.id = std::move(*text);
      m_current.hasId = true;
      m_field = Field::Id;
    } else if (keyword == "msgid_plural") {
      if (!m_current.hasId || m_current.hasStr || m_current.plural) return fail(reason, "msgid_plural out of place");
      m_current.plural = true;
      m_field = Field::IdPlural;
    } else if (keyword == "msgstr") {
      if (!m_current.hasId) return fail(reason, "msgstr without msgid");
      if (m_current.hasStr) return fail(reason, "a second msgstr in one entry");
      if (m_current.plural) return fail(reason, "a plural entry needs msgstr[n]");
      m_current.str = std::move(*text);
      m_current.hasStr = true;
      m_field = Field::Str;
    } else if (keyword.size() > 8 && keyword.substr(0, 7) == "msgstr[" && keyword.back() == ']' &&
               keyword.substr(7, keyword.size() - 8).find_first_not_of("0123456789") == std::string_view::npos) {
      // Reached only for msgstr[ followed by at least one digit and ]; size() > 8 rules out
      // "msgstr[]". The number itself is never checked.
      if (!m_current.plural) return fail(reason, "msgstr[n] without msgid_plural");
      // Plural forms are not used by the program; the entry is checked and then dropped.
      m_current.hasStr = true;
      m_field = Field::StrIndexed;
    } else {
      return fail(reason, "unknown keyword");
    }
    return true;
  }

  // Example: for "#, fuzzy, c-format" the text after "#," splits into " fuzzy" and " c-format",
  // and the first part trims to "fuzzy".
  static bool hasFuzzyFlag(std::string_view flags) {
    while (!flags.empty()) {
      const size_t comma = flags.find(',');
      if (trimmed(flags.substr(0, comma)) == "fuzzy") return true;
      if (comma == std::string_view::npos) break;
      flags.remove_prefix(comma + 1);
    }
    return false;
  }

  static bool fail(QString* reason, const char* text) {
    *reason = QString::fromLatin1(text);
    return false;
  }

  std::string* fieldText() {
    switch (m_field) {
      // m_field becomes Context only right after the context is assigned, so the optional holds a
      // value here.
      case Field::Context: return &*m_current.context;
      case Field::Id: return &m_current.id;
      case Field::Str: return &m_current.str;
      case Field::IdPlural:
      case Field::StrIndexed: return &m_scratch;
      case Field::None: break;
    }
    // None means no keyword has opened a field since the last finish(), so a bare string line is
    // refused.
    return nullptr;
  }

  void start(int lineNo) {
    m_current.line = lineNo;
    m_current.fuzzy = m_nextFuzzy;
    m_nextFuzzy = false;
  }

  // Resets the field and the scratch text so nothing leaks into the next entry.
  void finish(std::vector<RawEntry>& out) {
    out.push_back(std::move(m_current));
    m_current = RawEntry{};
    m_field = Field::None;
    m_scratch.clear();
  }

  RawEntry m_current;
  Field m_field = Field::None;
  bool m_nextFuzzy = false;
  int m_failLine = 0;
  std::string m_scratch;
};

// The charset named in the header's Content-Type line; UTF-8 when none (or the template
// placeholder "CHARSET") is given.
QByteArray headerCharset(const std::string& header) {
  const std::string key = "charset=";
  size_t pos = 0;
  // Tries each "charset=" in turn; the value ends at a blank, a newline or ';'. Example:
  // "text/plain; charset=ISO-8859-1\n" gives ISO-8859-1. An empty value or CHARSET moves on to the
  // next occurrence.
  while ((pos = header.find(key, pos)) != std::string::npos) {
    const size_t start = pos + key.size();
    size_t end = start;
    while (end < header.size() && !isBlank(header[end]) && header[end] != '\n' && header[end] != ';') ++end;
    QByteArray name = QByteArray::fromStdString(header.substr(start, end - start));
    if (!name.isEmpty() && name != "CHARSET") return name;
    pos = end;
  }
  return QByteArrayLiteral("UTF-8");
}

// Messages use an empty context, so one hash holds both dialog texts and messages.
QString lookupKey(const QString& context, const QString& id) { return context + QChar(0x04) + id; }

}  // namespace

void PoCatalog::clear() {
  m_entries.clear();
  m_index.clear();
}

bool PoCatalog::parse(const QByteArray& data, QString* error) {
  // Cleared first so a failed parse leaves nothing behind; report() also removes entries added
  // before the failing one.
  clear();
  auto report = [&](int line, const QString& reason) {
    if (error) *error = QStringLiteral("line %1: %2").arg(line).arg(reason);
    clear();
    return false;
  };

  std::vector<RawEntry> raw;
  if (auto failure = Parser().run(std::string_view(data.constData(), size_t(data.size())), raw))
    return report(failure->line, failure->reason);

  QByteArray charset = "UTF-8";
  for (const RawEntry& e : raw) {
    // The header has no context, an empty id and no plural. If there are several, the last one
    // decides the charset.
    if (!e.context && e.hasId && e.id.empty() && !e.plural) charset = headerCharset(e.str);
  }
  // An invalid decoder means Qt does not know the charset name, and the whole file is refused.
  if (!QStringDecoder(charset.constData()).isValid())
    return report(1, QStringLiteral("unsupported character set \"%1\"").arg(QString::fromLatin1(charset)));

  for (const RawEntry& e : raw) {
    // Skips fuzzy entries, plural entries and the header. An entry with a context and an empty id
    // is kept.
    if (e.fuzzy || e.plural || (!e.context && e.id.empty())) continue;
    bool bad = false;
    auto decode = [&](const std::string& bytes) {
      // Each string gets its own decoder, so no partial sequence or error state carries over from
      // the previous string.
      QStringDecoder decoder(charset.constData());
      QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
      bad = bad || decoder.hasError();
      return text;
    };
    PoEntry entry{e.context ? decode(*e.context) : QString(), decode(e.id), decode(e.str)};
    // One undecodable field fails the whole file at the entry's first line.
    if (bad) return report(e.line, QStringLiteral("text that is not valid %1").arg(QString::fromLatin1(charset)));
    const QString key = lookupKey(entry.context, entry.id);
    // Keys are compared after decoding, and skipped fuzzy or plural entries never take part. A
    // missing msgctxt and an empty one produce the same key.
    if (m_index.contains(key)) return report(e.line, QStringLiteral("a second entry for the same text"));
    // The index stores the position the entry takes in the append below.
    m_index.insert(key, m_entries.size());
    m_entries.append(std::move(entry));
  }
  if (error) error->clear();
  return true;
}

bool PoCatalog::load(const QString& path, QString* error) {
  clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
  }
  // The size is checked before anything is read. Reading one byte past the limit below also
  // catches data beyond what size() reported.
  if (file.size() > kMaxFileSize) {
    if (error) *error = QStringLiteral("%1: the file is too large for a language file").arg(path);
    return false;
  }
  const QByteArray data = file.read(kMaxFileSize + 1);
  if (data.size() > kMaxFileSize) {
    if (error) *error = QStringLiteral("%1: the file is too large for a language file").arg(path);
    return false;
  }
  QString reason;
  if (!parse(data, &reason)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, reason);
    return false;
  }
  if (error) error->clear();
  return true;
}

const QString* PoCatalog::find(const QString& context, const QString& id) const {
  const auto it = m_index.constFind(lookupKey(context, id));
  if (it == m_index.constEnd()) return nullptr;
  // An empty msgstr counts as no translation, so the caller keeps the English text.
  const QString& text = m_entries[*it].translation;
  return text.isEmpty() ? nullptr : &text;
}

}  // namespace pictaro
