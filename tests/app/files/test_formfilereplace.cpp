// The replace dialog: both sides filled from real files (upright, fitted, sizes and names), an
// unreadable picture shown empty, and each way of closing it giving its answer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/TestFiles.h"
#include "base/TextFormat.h"
#include "files/FileOps.h"
#include "files/FormFileReplace.h"
#include "imaging/codecs/Exif.h"
#include "imaging/io/ImageIO.h"
#include "shell/LangChanger.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

// Builds a 24-bit RGB bitmap filled with a pattern, so that saved pictures are not all one colour.
TIEBitmap filled(int width, int height) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Each pixel takes 3 bytes, so pixel x starts at byte 3 * x of its row.
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      // The casts wrap modulo 256: for x = 30, 30 * 9 = 270 gives 14.
      p[0] = static_cast<std::uint8_t>(x * 9), p[1] = static_cast<std::uint8_t>(y * 9), p[2] = 90;
    }
  return b;
}

// A JPEG stored 20 x 10 whose EXIF says "turn a quarter": upright it is 10 x 20.
void writeTurnedJpeg(const std::string& path) {
  TImageIO io;
  exif::Block block = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // an empty first IFD
  exif::setOrientation(block, 6);
  io.Params.EXIF_Data = block;
  // The ".jpg" extension decides the format that is saved.
  io.SaveToFile(path, filled(20, 10));
}

class FileReplaceDialog : public testing::Test {
 protected:
  QTemporaryDir dir;
  // Joins a relative name onto the temporary folder. An empty name gives the folder itself.
  std::string path(const char* rel) const { return QDir(dir.path()).filePath(QString::fromLatin1(rel)).toStdString(); }
};

TEST_F(FileReplaceDialog, ShowsTheFileThereLeftAndTheIncomingOneRight) {
  QDir(dir.path()).mkpath(QStringLiteral("from"));
  // A long folder name, so that its line has to be shortened.
  const std::string deep = "to/" + std::string(120, 'x') + "/end";
  QDir(dir.path()).mkpath(QString::fromStdString(deep));
  const std::string incoming = path("from/photo.jpg");
  const std::string present = path((deep + "/photo.jpg").c_str());
  writeTurnedJpeg(incoming);
  TImageIO().SaveToFile(present, filled(40, 30));  // the extension says JPEG

  TFormFileReplace dialog;
  // The first path fills the "Old" side and the second the "New" side, followed by the two folders
  // and the name.
  dialog.fill({incoming, present, path("from/"), path((deep + "/").c_str()), "photo.jpg"});
  dialog.show();

  // The incoming JPEG is stored as 20 x 10, but its EXIF turn makes it 10 x 20, and both the size
  // text and the view (width 10) show it upright.
  EXPECT_EQ(dialog.SizeOld->text().toStdString(), "10x20, " + FormatFileSize(fileSizeOf(incoming)));
  EXPECT_EQ(dialog.SizeNew->text().toStdString(), "40x30, " + FormatFileSize(fileSizeOf(present)));
  EXPECT_EQ(dialog.ImageView1->Bitmap().Width(), 10);
  EXPECT_EQ(dialog.ImageView2->Bitmap().Width(), 40);
  // Fitted: the whole picture shows, magnified no further than 100 %.
  EXPECT_DOUBLE_EQ(dialog.ImageView2->Zoom(), dialog.ImageView2->GetIdealZoom());
  for (QLabel* name : {dialog.FileNameOld, dialog.FileNameNew}) EXPECT_EQ(name->text(), QStringLiteral("photo.jpg"));
  EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("photo.jpg"));
  EXPECT_EQ(dialog.PathOld->text().toStdString(), path("from/"));
  // The shortened path has a shortening mark, still ends with the last folder, and fits in 250
  // pixels.
  EXPECT_TRUE(dialog.PathNew->text().contains(QChar(0x2026)));
  EXPECT_TRUE(dialog.PathNew->text().endsWith(QStringLiteral("/end/")));
  EXPECT_LE(dialog.PathNew->fontMetrics().horizontalAdvance(dialog.PathNew->text()), 250);
}

TEST_F(FileReplaceDialog, AnUnreadablePictureLeavesItsViewEmpty) {
  // Neither file is a picture, so only their sizes in bytes are shown: "not a picture" has 13
  // characters and "neither" has 7.
  test::writeFile(path("broken.jpg"), "not a picture");
  test::writeFile(path("there.jpg"), "neither");
  TFormFileReplace dialog;
  dialog.fill({path("broken.jpg"), path("there.jpg"), path(""), path(""), "broken.jpg"});
  EXPECT_TRUE(dialog.ImageView1->Bitmap().empty());
  EXPECT_TRUE(dialog.ImageView2->Bitmap().empty());
  EXPECT_EQ(dialog.SizeOld->text(), QStringLiteral("13 bytes"));
  EXPECT_EQ(dialog.SizeNew->text(), QStringLiteral("7 bytes"));
}

TEST_F(FileReplaceDialog, EachWayOfClosingGivesItsAnswer) {
  struct Case {
    const char* what;
    std::function<void(TFormFileReplace&)> close;
    TReplaceChoice choice;
    std::string renameTo;
  };
  // Every button maps to its own choice. Closing through the title bar counts as Cancel, and the
  // rename name comes back exactly as typed, leading space included, in UTF-8.
  const Case cases[] = {
      {"OK", [](TFormFileReplace& d) { d.BitBtn2->click(); }, TReplaceChoice::Overwrite, ""},
      {"All", [](TFormFileReplace& d) { d.BitBtn3->click(); }, TReplaceChoice::All, ""},
      {"Skip", [](TFormFileReplace& d) { d.BitBtn4->click(); }, TReplaceChoice::Skip, ""},
      {"Cancel", [](TFormFileReplace& d) { d.BitBtn5->click(); }, TReplaceChoice::Cancel, ""},
      {"the title bar", [](TFormFileReplace& d) { d.close(); }, TReplaceChoice::Cancel, ""},
      {"Rename to, as typed",
       [](TFormFileReplace& d) {
         d.Edit1->setText(QStringLiteral(" Neu ö.jpg"));
         d.BitBtn1->click();
       },
       TReplaceChoice::RenameTo, " Neu \xc3\xb6.jpg"},
  };
  test::writeFile(path("a.jpg"), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool driven = false;
    // The timer fires once askFileReplace's modal loop handles events, and then finds the dialog
    // as the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TFormFileReplace*>(QApplication::activeModalWidget());
      if (!dialog) return;
      driven = true;
      // OK, BitBtn2, is the default button, so Enter overwrites.
      EXPECT_TRUE(dialog->BitBtn2->isDefault());
      c.close(*dialog);
      // If the close action left the dialog open, reject ends it, so askFileReplace returns and
      // the loop goes on to the next case.
      if (dialog->isVisible()) dialog->reject();
    });
    const TReplaceAnswer answer = askFileReplace(nullptr, nullptr, {path("a.jpg"), path("a.jpg"), "", "", "a.jpg"});
    // driven stays false if no modal dialog was found, so this case fails instead of passing
    // unchecked.
    EXPECT_TRUE(driven);
    EXPECT_EQ(answer.choice, c.choice);
    EXPECT_EQ(answer.renameTo, c.renameTo);
  }
}

TEST(FileReplaceTranslation, TheShippedGermanFileTranslatesEveryText) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  TFormFileReplace dialog;
  auto texts = [&] {
    QStringList all{dialog.windowTitle()};
    for (const QWidget* w : dialog.findChildren<QWidget*>()) all << w->toolTip();
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) all << b->text();
    for (const QGroupBox* g : dialog.findChildren<QGroupBox*>()) all << g->title();
    all.removeAll(QString());
    return all;
  };
  const QStringList english = texts();
  lang.TranslateForm(&dialog);
  const QStringList german = texts();
  ASSERT_EQ(english.size(), german.size());
  for (qsizetype i = 0; i < english.size(); ++i) {
    // "OK" reads the same in German and is skipped.
    if (english[i] == QStringLiteral("OK")) continue;
    EXPECT_NE(english[i], german[i]) << "no German for " << english[i].toStdString();
  }
  // One translation is checked word for word, colon and trailing space included.
  EXPECT_EQ(dialog.GroupBox2->title(), QStringLiteral("Datei ersetzen : "));
}

}  // namespace
}  // namespace pictaro
