// Language files: the PO reader, the translation of windows and messages, and the two shipped
// files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include "shell/DataFiles.h"
#include "shell/LangChanger.h"
#include "shell/PoCatalog.h"

namespace pictaro {

// The custom zoom dialog's class, as the real dialog names itself.
class TZoomLevel : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
};

namespace {

// Same join as in the help tests, but taking a UTF-8 char pointer.
QString sourceFile(const char* relative) {
  return QStringLiteral(PICTARO_SOURCE_DIR "/") + QString::fromUtf8(relative);
}

// Returns the path even when opening fails; EXPECT only records that failure. QFile truncates an
// existing file and writes the data out when it is destroyed at return, so a later SetLangFile
// sees the new content.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
  return path;
}

// ---------------------------------------------------------------------------------------------
// The PO reader.

struct Expected {
  // Empty for entries with no msgctxt. All three fields are UTF-8 and are converted with fromUtf8
  // before comparing.
  const char* context;
  const char* id;
  const char* translation;
};

struct GoodCase {
  const char* name;
  // Raw file bytes, which may be in another encoding or carry a byte-order mark.
  QByteArray po;
  std::vector<Expected> entries;  // in file order
};

TEST(PoCatalog, ReadsWellFormedFiles) {
  // Header entries with an empty msgid, fuzzy, obsolete and plural entries never reach entries().
  // Only the "c-format" flag of the second entry survives, so its entry is kept.
  const std::vector<GoodCase> cases = {
      {"message and dialog text",
       "msgid \"The image\"\nmsgstr \"Das Bild\"\n\nmsgctxt \"TZoomLevel\"\n"
       "msgid \"Cancel\"\nmsgstr \"Abbrechen\"\n",
       {{"", "The image", "Das Bild"}, {"TZoomLevel", "Cancel", "Abbrechen"}}},
      {"same text in two contexts",
       "msgid \"Help\"\nmsgstr \"Hilfe\"\nmsgctxt \"TFormCrop\"\nmsgid \"Help\"\n"
       "msgstr \"Hilfe!\"\n",
       {{"", "Help", "Hilfe"}, {"TFormCrop", "Help", "Hilfe!"}}},
      {"escapes",
       R"(msgid "say \"hi\"\\ \n\ttab"
msgstr "sag \"hallo\"\\ \n\ttab")",
       {{"", "say \"hi\"\\ \n\ttab", "sag \"hallo\"\\ \n\ttab"}}},
      {"strings over several lines",
       "msgid \"\"\n\"first \"\n   \"second\"\nmsgstr \"\"\n\"erste \"\n\"zweite\"\n",
       {{"", "first second", "erste zweite"}}},
      {"fuzzy entries are dropped, the flag does not leak",
       "#, fuzzy, c-format\nmsgid \"a\"\nmsgstr \"A\"\n\n"
       "#, c-format\nmsgid \"b\"\nmsgstr \"B\"\n",
       {{"", "b", "B"}}},
      {"header, comments, obsolete and plural entries",
       "# translator\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; "
       "charset=UTF-8\\n\"\n#. note\n#: file.cpp:1\nmsgid \"x\"\n"
       "msgstr \"y\"\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n"
       "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\n"
       "msgstr[1] \"Dateien\"\n",
       {{"", "x", "y"}}},
      {"untranslated entry is listed", "msgid \"only English\"\nmsgstr \"\"\n", {{"", "only English", ""}}},
      {"byte order mark, CRLF, no final newline",
       "\xEF\xBB\xBFmsgid \"a\"\r\nmsgstr \"\xC3\xA4\"",
       {{"", "a", "\xC3\xA4"}}},
      {"Latin-1 file",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
       "msgid \"Size\"\nmsgstr \"Gr\xF6\xDF\x65\"\n",
       {{"", "Size", "Gr\xC3\xB6\xC3\x9F\x65"}}},
      {"empty file", "", {}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    PoCatalog catalog;
    // Preset to a non-empty text so that a successful parse is seen to clear it.
    QString error = "unchanged";
    ASSERT_TRUE(catalog.parse(c.po, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(catalog.entries().size(), qsizetype(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const PoEntry& got = catalog.entries()[qsizetype(i)];
      EXPECT_EQ(got.context, QString::fromUtf8(c.entries[i].context));
      EXPECT_EQ(got.id, QString::fromUtf8(c.entries[i].id));
      EXPECT_EQ(got.translation, QString::fromUtf8(c.entries[i].translation));
      // Each listed entry is looked up again by context and id. An entry with an empty translation
      // stays in entries() but is not returned by find.
      const QString* found = catalog.find(got.context, got.id);
      if (got.translation.isEmpty()) {
        EXPECT_EQ(found, nullptr) << "an empty msgstr is no translation";
      } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, got.translation);
      }
    }
  }
}

struct BadCase {
  const char* name;
  QByteArray po;
  // The 1-based line the error message must name.
  int line;
};

TEST(PoCatalog, RefusesMalformedFilesWithTheLine) {
  const std::vector<BadCase> cases = {
      {"string not closed", "msgid \"a\nmsgstr \"b\"\n", 1},
      {"unknown escape", "msgid \"a\"\nmsgstr \"\\q\"\n", 2},
      {"text after the string", "msgid \"a\" x\nmsgstr \"b\"\n", 1},
      {"msgstr without msgid", "msgstr \"b\"\n", 1},
      {"msgid without msgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n", 1},
      {"msgid without msgstr at the end", "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\n", 4},
      {"string without keyword", "\"loose\"\nmsgid \"a\"\nmsgstr \"b\"\n", 1},
      {"unknown keyword", "msgid \"a\"\nmsgtxt \"b\"\n", 2},
      {"keyword without string", "msgid \"a\"\nmsgstr\n", 2},
      {"two msgstr", "msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", 3},
      {"comment inside an entry", "msgid \"a\"\n# note\nmsgstr \"b\"\n", 2},
      {"plural without indexed msgstr", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n", 3},
      {"same text twice", "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n", 4},
      {"invalid UTF-8", "msgid \"a\"\nmsgstr \"\xC3\x28\"\n", 1},
      {"unknown character set", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=NO-SUCH-SET\\n\"\n", 1},
      {"binary garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    PoCatalog catalog;
    // The error pointer can be left out. This good entry must vanish when the broken file is
    // parsed, so a failed parse replaces the catalog with nothing rather than keeping old or
    // partial entries.
    ASSERT_TRUE(catalog.parse("msgid \"keep\"\nmsgstr \"me\"\n"));
    QString error;
    EXPECT_FALSE(catalog.parse(c.po, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line %1: ").arg(c.line))) << error.toStdString();
    EXPECT_TRUE(catalog.entries().isEmpty()) << "a broken file gives no translations at all";
    EXPECT_EQ(catalog.find({}, "keep"), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// Selecting a file.

TEST(LangChanger, MissingOrBrokenFileLeavesEnglish) {
  QTemporaryDir dir;
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(sourceFile("lang/German.lng")), TLangChanger::FileState::Loaded);
  ASSERT_EQ(lang.TranslateMessage("The image"), "Das Bild");

  // A missing file also drops the German file loaded before, so messages fall back to English
  // rather than to the previous language.
  EXPECT_EQ(lang.SetLangFile(dir.filePath("Klingon.lng")), TLangChanger::FileState::Missing);
  EXPECT_TRUE(lang.error().isEmpty()) << "a missing file is nothing to report";
  EXPECT_EQ(lang.TranslateMessage("The image"), "The image");

  // The third line opens a string that is never closed. The valid first entry is not applied
  // either.
  const QString broken = writeFile(dir, "Broken.lng", "msgid \"The image\"\nmsgstr \"Das Bild\"\nmsgid \"x\n");
  EXPECT_EQ(lang.SetLangFile(broken), TLangChanger::FileState::Invalid);
  EXPECT_TRUE(lang.error().contains(broken)) << lang.error().toStdString();
  EXPECT_TRUE(lang.error().contains("line 3")) << lang.error().toStdString();
  EXPECT_EQ(lang.TranslateMessage("The image"), "The image");

  // The path exists but is a folder, which counts as a bad file rather than a missing one.
  EXPECT_EQ(lang.SetLangFile(dir.path()), TLangChanger::FileState::Invalid) << "a folder is no language file";
  // An empty path means no language file and leaves English.
  EXPECT_EQ(lang.SetLangFile(QString()), TLangChanger::FileState::None);
  EXPECT_EQ(lang.TranslateMessage("The image"), "The image");
}

TEST(LangChanger, SelectingAgainRereadsAChangedFile) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, "Test.lng", "msgid \"The image\"\nmsgstr \"Das Bild\"\n");
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(path), TLangChanger::FileState::Loaded);
  writeFile(dir, "Test.lng", "msgid \"The image\"\nmsgstr \"Die Abbildung\"\n");
  // Selecting the same path again reads the file anew instead of reusing what was loaded.
  ASSERT_EQ(lang.SetLangFile(path), TLangChanger::FileState::Loaded);
  EXPECT_EQ(lang.TranslateMessage("The image"), "Die Abbildung");
}

TEST(LangChanger, LanguageFilesAreFoundBesideTheProgram) {
  // The build must place German.lng next to the test program for this to hold.
  const QString german = languageFilePath("German.lng");
  EXPECT_TRUE(QFileInfo(german).isFile()) << german.toStdString();
  const QString programDir = QCoreApplication::applicationDirPath();
  EXPECT_TRUE(german.startsWith(programDir)) << german.toStdString();
  const QString missing = languageFilePath("Klingon.lng");
  EXPECT_EQ(missing, QDir(programDir).filePath("Klingon.lng"))
      << "a missing file is still looked for beside the program";
}

// ---------------------------------------------------------------------------------------------
// Messages.

TEST(LangChanger, MessagesBuiltFromPiecesKeepTheFileName) {
  TLangChanger lang;
  // The file name contains the words "The image" on purpose. Only the two fixed pieces pass
  // through TranslateMessage, so the name must come out untouched.
  const QString file = "/pics/The image.jpg";
  auto question = [&] {
    return lang.TranslateMessage("The image") + ", " + file + " " +
           lang.TranslateMessage("has changed. Do you want to save your changes?");
  };
  // With no language file loaded, each piece comes back as it was given.
  EXPECT_EQ(question(), "The image, /pics/The image.jpg has changed. Do you want to save your changes?");
  ASSERT_EQ(lang.SetLangFile(sourceFile("lang/German.lng")), TLangChanger::FileState::Loaded);
  EXPECT_EQ(question(), QString::fromUtf8("Das Bild, /pics/The image.jpg wurde geändert. Möchten Sie die Änderungen "
                                          "speichern?"));
  // The trailing blank of the English piece is kept in the translation.
  EXPECT_EQ(lang.TranslateMessage("Selected: "), QString::fromUtf8("Ausgewählt: "));
  EXPECT_EQ(lang.TranslateMessage("No such text"), "No such text");
  // "Zoom Level" is translated under the TZoomLevel context in the next test. Messages look only
  // at entries without a context, so here it stays English.
  EXPECT_EQ(lang.TranslateMessage("Zoom Level"), "Zoom Level") << "dialog texts are not messages";
}

// ---------------------------------------------------------------------------------------------
// Windows.

TEST(LangChanger, TranslatesADialogUnderItsClassName) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(sourceFile("lang/German.lng")), TLangChanger::FileState::Loaded);

  // TZoomLevel carries Q_OBJECT, so its class name is the lookup context. The children made with
  // new belong to the dialog and are deleted with it.
  TZoomLevel dialog;
  dialog.setWindowTitle("Zoom Level");
  // The key includes the trailing blank and must match exactly.
  auto* box = new QGroupBox("Zoom, % ", &dialog);
  auto* ok = new QPushButton("OK", box);
  auto* cancel = new QPushButton("Cancel", box);
  cancel->setToolTip("Cancel");
  auto* unknown = new QLabel("Not in any file", box);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(ok);
  layout->addWidget(cancel);
  layout->addWidget(unknown);
  // A window owned by the dialog is translated on its own, under its own context.
  QDialog owned(&dialog);
  // `owned` is declared after `dialog`, so it is destroyed first and leaves the dialog's children;
  // the other order would have the dialog delete a stack object. Its title "Cancel" stays English
  // even though "Cancel" is translated in the dialog's own context.
  owned.setWindowTitle("Cancel");

  EXPECT_EQ(TLangChanger::contextOf(&dialog), "TZoomLevel");
  lang.TranslateForm(&dialog);
  EXPECT_EQ(dialog.windowTitle(), "Zoomstufe");
  EXPECT_EQ(box->title(), QString::fromUtf8("Vergrößerung, % "));
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(cancel->text(), "Abbrechen");
  EXPECT_EQ(cancel->toolTip(), "Abbrechen");
  EXPECT_EQ(unknown->text(), "Not in any file");
  EXPECT_EQ(owned.windowTitle(), "Cancel");
}

TEST(LangChanger, TranslatesMenusActionsToolbarsAndTabs) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(sourceFile("lang/German.lng")), TLangChanger::FileState::Loaded);

  QMainWindow window;  // a plain Qt class: the object name gives the context
  // For a plain Qt class the class name is Qt's own, so the object name gives the context.
  window.setObjectName("TFormBrowse");
  QMenu* file = window.menuBar()->addMenu("File");
  QAction* rename = file->addAction("Rename ...");
  rename->setToolTip("Rename the selected file(s)");
  rename->setStatusTip("Rename the selected file(s)");
  QMenu* view = window.menuBar()->addMenu("View");
  // Unlike the dialog's "Zoom, % " under TZoomLevel, this title stays unchanged: lookups depend on
  // both the context and the exact text.
  QMenu* zoom = view->addMenu("Zoom, %");
  QAction* custom = zoom->addAction("Custom");
  QAction* hundred = zoom->addAction("100");
  QAction* unknown = file->addAction("Frobnicate");
  QToolBar* toolbar = window.addToolBar("Main Toolbar");
  // No tool tip is set, so QAction derives it from the text. After translation it follows the
  // German caption.
  QAction* zoomIn = toolbar->addAction("Zoom In");  // tool tip left to follow the caption
  // Created without a parent. setCentralWidget gives the window ownership of it.
  auto* tabs = new QTabWidget;
  tabs->addTab(new QWidget, "Folders");
  tabs->addTab(new QWidget, "Favorites");
  window.setCentralWidget(tabs);

  lang.TranslateForm(&window);
  EXPECT_EQ(file->title(), "Datei");
  EXPECT_EQ(view->title(), "Ansicht");
  EXPECT_EQ(zoom->title(), "Zoom, %");
  EXPECT_EQ(rename->text(), "Umbenennen ...");
  EXPECT_EQ(rename->toolTip(), "Die ausgewählten Dateien umbenennen");
  EXPECT_EQ(rename->statusTip(), "Die ausgewählten Dateien umbenennen");
  EXPECT_EQ(custom->text(), "Benutzerdefiniert");
  EXPECT_EQ(hundred->text(), "100");
  EXPECT_EQ(unknown->text(), "Frobnicate");
  EXPECT_EQ(toolbar->windowTitle(), "Hauptsymbolleiste");
  EXPECT_EQ(zoomIn->text(), QString::fromUtf8("Vergrößern"));
  EXPECT_EQ(zoomIn->toolTip(), QString::fromUtf8("Vergrößern"));
  EXPECT_EQ(tabs->tabText(0), "Ordner");
  EXPECT_EQ(tabs->tabText(1), "Favoriten");
}

TEST(LangChanger, KeepsAcceleratorsAsTheFileWritesThem) {
  QTemporaryDir dir;
  // Every key keeps its '&', and the position of the accelerator may change in the translation, as
  // "Zoom &Original" becoming "&Original…" shows.
  const QString path = writeFile(dir, "Test.lng",
                                 "msgctxt \"TTest\"\nmsgid \"&File\"\nmsgstr \"&Datei\"\n\n"
                                 "msgctxt \"TTest\"\nmsgid \"Save &As ...\"\nmsgstr \"Speichern &unter ...\"\n\n"
                                 "msgctxt \"TTest\"\nmsgid \"Zoom &Original\"\nmsgstr \"&Originalgröße\"\n");
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(path), TLangChanger::FileState::Loaded);

  QMainWindow window;
  // The property sets the context to "TTest" directly, which the window's own names would not
  // give.
  window.setProperty(kLangContextProperty, "TTest");
  QMenu* file = window.menuBar()->addMenu("&File");
  QAction* saveAs = file->addAction("Save &As ...");
  QAction* other = file->addAction("&Other");
  // "File" does not equal the key "&File", so it is not translated.
  QAction* plain = file->addAction("File");  // the key is the text with its accelerator
  auto* button = new QPushButton("Zoom &Original");
  window.setCentralWidget(button);

  lang.TranslateForm(&window);
  EXPECT_EQ(file->title(), "&Datei");
  EXPECT_EQ(saveAs->text(), "Speichern &unter ...");
  // Qt strips '&' and the trailing "..." when deriving a tool tip from the text: "Speichern &unter
  // ..." becomes "Speichern unter".
  EXPECT_EQ(saveAs->toolTip(), "Speichern unter");
  EXPECT_EQ(other->text(), "&Other");
  EXPECT_EQ(plain->text(), "File");
  EXPECT_EQ(button->text(), QString::fromUtf8("&Originalgröße"));
}

// ---------------------------------------------------------------------------------------------
// The shipped files.

TEST(LanguageFiles, GermanAndEnglishCoverTheSameTexts) {
  PoCatalog english, german;
  QString error;
  ASSERT_TRUE(english.load(sourceFile("lang/English.lng"), &error)) << error.toStdString();
  ASSERT_TRUE(german.load(sourceFile("lang/German.lng"), &error)) << error.toStdString();
  ASSERT_FALSE(english.entries().isEmpty());

  // Keys join context and id with '|', so the same id under two contexts counts twice.
  QSet<QString> englishKeys;
  for (const PoEntry& e : english.entries()) {
    englishKeys.insert(e.context + '|' + e.id);
    // English.lng lists each text either untranslated or translated as itself.
    EXPECT_TRUE(e.translation.isEmpty() || e.translation == e.id) << e.id.toStdString();
  }
  QSet<QString> germanKeys;
  for (const PoEntry& e : german.entries()) {
    SCOPED_TRACE((e.context + " | " + e.id).toStdString());
    germanKeys.insert(e.context + '|' + e.id);
    // Together with the set comparison at the end, this makes the two files cover exactly the same
    // keys.
    EXPECT_TRUE(englishKeys.contains(e.context + '|' + e.id)) << "missing in English.lng";
    EXPECT_FALSE(e.translation.isEmpty());
    // Pieces are joined by the program, so their outer blanks must survive translation.
    auto outerBlanks = [](const QString& s) {
      // Counts spaces only, not tabs. For "Selected: " the result is (0, 1), and "Ausgewählt: "
      // matches it. A string of two blanks counts (2, 2), since both loops run the full length.
      qsizetype lead = 0, trail = 0;
      while (lead < s.size() && s[lead] == ' ') ++lead;
      while (trail < s.size() && s[s.size() - 1 - trail] == ' ') ++trail;
      return std::pair(lead, trail);
    };
    EXPECT_EQ(outerBlanks(e.translation), outerBlanks(e.id));
  }
  EXPECT_EQ(germanKeys, englishKeys);
}

}  // namespace
}  // namespace pictaro

#include "test_langchanger.moc"
