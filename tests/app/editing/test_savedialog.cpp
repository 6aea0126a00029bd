// The save dialog and the save-options dialog driven through their controls offscreen: the
// types offered, the extension a bare name gets, the question before a file is replaced, the
// "Advanced" button, and the options pages of each format.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

#include "app/TestFiles.h"
#include "editing/SaveImageDialog.h"
#include "editing/SaveOptionsDialog.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {
namespace {

// Stands in for the message boxes: each question's text is recorded, and the answer is taken from
// a scripted queue, while errors and notices are dropped.
class Answers : public TMessages {
 public:
  // Every question text, in the order the questions were asked.
  std::vector<QString> asked;
  // One answer is used per question, from the front; once the queue is empty every question is
  // answered No.
  std::deque<bool> answers;
  bool confirm(QWidget*, const QString& text) override {
    asked.push_back(text);
    // For example, with {false, true} queued, the first question gets No and leaves {true}, and
    // the second gets Yes and leaves the queue empty.
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    return yes;
  }
  void error(QWidget*, const QString&) override {}
  void information(QWidget*, const QString&) override {}
};

// Each test gets its own answer queue, installed as the message seam; TearDown clears the seam so
// that no pointer to this fixture's member outlives it.
class SaveDialogTest : public ::testing::Test {
 protected:
  // A fresh, empty folder per test, so the replace question comes up only when a test writes a
  // file into it first.
  QTemporaryDir dir;
  Answers answers;
  void SetUp() override { setMessages(&answers); }
  void TearDown() override { setMessages(nullptr); }
};

TEST_F(SaveDialogTest, ABareNameGetsTheSelectedTypesExtensionAndAnExistingFileIsAskedAbout) {
  TSaveImageDialog dialog;
  EXPECT_EQ(dialog.objectName(), QStringLiteral("SaveDialog2"));
  // One combo entry per file type; index 4 is the PNG entry, which the proposal below uses.
  ASSERT_EQ(dialog.ComboFileType->count(), static_cast<int>(dialog.fileTypes().size()));
  EXPECT_EQ(dialog.ComboFileType->itemText(4), QStringLiteral("Portable Network Graphics (*.png)"));
  dialog.setFolder(dir.path());
  // The second argument selects type index 4; the bare name is shown exactly as given, with no
  // extension added.
  dialog.setProposal(QStringLiteral("IMG_0012"), 4);
  EXPECT_EQ(dialog.EditFileName->text(), QStringLiteral("IMG_0012"));

  dialog.show();
  // With no such file present, Save accepts at once, appends the PNG extension, and asks nothing.
  QTest::mouseClick(dialog.ButtonSave, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosenFile(), dir.filePath(QStringLiteral("IMG_0012.png")));
  EXPECT_TRUE(answers.asked.empty());

  // Choosing JPEG turns the name's .png into .jpg; the file exists, and No keeps the dialog open.
  test::writeFile(QDir(dir.path()).filePath(QStringLiteral("IMG_0012.jpg")).toStdString(), "old");
  // A new dialog, so the first dialog's accepted result cannot carry over.
  TSaveImageDialog again;
  again.setFolder(dir.path());
  again.setProposal(QStringLiteral("IMG_0012.png"), 4);
  // Index 2 is JPEG (the Advanced test maps it to ioJPEG), and switching the type rewrites the
  // extension already in the name field.
  again.ComboFileType->setCurrentIndex(2);
  EXPECT_EQ(again.EditFileName->text(), QStringLiteral("IMG_0012.jpg"));
  again.show();
  // The first question is answered No and the second Yes; after one click only one question has
  // been asked.
  answers.answers = {false, true};
  QTest::mouseClick(again.ButtonSave, Qt::LeftButton);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_NE(answers.asked[0].indexOf(QStringLiteral("IMG_0012.jpg")), -1);
  EXPECT_TRUE(again.isVisible());
  // The second click uses the queued Yes, so the existing file may be replaced and the dialog
  // accepts.
  QTest::mouseClick(again.ButtonSave, Qt::LeftButton);
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(again.chosenFile(), dir.filePath(QStringLiteral("IMG_0012.jpg")));
}

TEST_F(SaveDialogTest, AdvancedAsksForTheSelectedFormatsOptions) {
  TSaveImageDialog dialog;
  dialog.setFolder(dir.path());
  // Type index 0 maps to ioTIFF, as the expectation below shows.
  dialog.setProposal(QStringLiteral("a"), 0);
  std::vector<int> asked;
  // The handler only records the format id it is given; it captures `asked` by reference, which
  // lives until the end of the test.
  dialog.setAdvancedHandler([&](int formatId) { asked.push_back(formatId); });
  dialog.show();
  QTest::mouseClick(dialog.ButtonAdvanced, Qt::LeftButton);
  dialog.ComboFileType->setCurrentIndex(2);
  QTest::mouseClick(dialog.ButtonAdvanced, Qt::LeftButton);
  // Each click reports the type selected at that moment: index 0 gives ioTIFF, and index 2 gives
  // ioJPEG.
  EXPECT_EQ(asked, (std::vector<int>{ioTIFF, ioJPEG}));
  // Enter in the folder box goes to that folder and does not confirm the dialog.
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  dialog.EditFolder->setText(QDir(dir.path()).filePath(QStringLiteral("sub")));
  QTest::keyClick(dialog.EditFolder, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.folder(), QDir(dir.path()).filePath(QStringLiteral("sub")));
}

// One row per format: that format's group alone is visible, and ioPXM shows only the "no options"
// label.
TEST(SaveOptionsDialog, EachFormatShowsItsOwnOptionsAndOkWritesThemBack) {
  const struct {
    int format;
    bool jpeg, png, tiff, gif, bmp, none;
  } cases[] = {
      {ioJPEG, true, false, false, false, false, false}, {ioPNG, false, true, false, false, false, false},
      {ioTIFF, false, false, true, false, false, false}, {ioGIF, false, false, false, true, false, false},
      {ioBMP, false, false, false, false, true, false},  {ioPXM, false, false, false, false, false, true},
  };
  // Values other than the defaults, so the test can tell whether the dialog reads its start values
  // from the params.
  TIOParams params;
  params.JPEG_Quality = 64;
  params.TIFF_Compression = ioTIFF_PACKBITS;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    TSaveOptionsDialog dialog(c.format, params);
    // isVisible is true only when the widget and all its parents are shown, so the dialog must be
    // shown before the groups are checked.
    dialog.show();
    EXPECT_EQ(dialog.GroupJpeg->isVisible(), c.jpeg);
    EXPECT_EQ(dialog.GroupPng->isVisible(), c.png);
    EXPECT_EQ(dialog.GroupTiff->isVisible(), c.tiff);
    EXPECT_EQ(dialog.GroupGif->isVisible(), c.gif);
    EXPECT_EQ(dialog.GroupBmp->isVisible(), c.bmp);
    EXPECT_EQ(dialog.LabelNoOptions->isVisible(), c.none);
  }
  // A JPEG dialog, yet it still holds the TIFF and other pages' controls, and their values come
  // from the params as well.
  TSaveOptionsDialog dialog(ioJPEG, params);
  EXPECT_EQ(dialog.EditJpegQuality->value(), 64);
  EXPECT_EQ(dialog.ComboTiffCompression->currentData().toInt(), ioTIFF_PACKBITS);
  dialog.EditJpegQuality->setValue(35);
  dialog.EditPngCompression->setValue(9);
  dialog.CheckPngInterlaced->setChecked(true);
  // The item is found by its stored compression id, not by its position in the list.
  dialog.ComboTiffCompression->setCurrentIndex(dialog.ComboTiffCompression->findData(ioTIFF_LZW));
  dialog.CheckBmpCompressed->setChecked(true);
  // FileName is set to a known value to show that apply writes the option fields and leaves the
  // other fields alone.
  TIOParams out = params;
  out.FileName = "kept";
  dialog.apply(out);
  EXPECT_EQ(out.JPEG_Quality, 35);
  EXPECT_EQ(out.PNG_Compression, 9);
  EXPECT_TRUE(out.PNG_Interlaced);
  EXPECT_EQ(out.TIFF_Compression, ioTIFF_LZW);
  // A checked "compressed" box is written back as BMP_Compression 1.
  EXPECT_EQ(out.BMP_Compression, 1);
  EXPECT_EQ(out.FileName, "kept");
}

TEST(SaveDialogs, TranslatedByTheGermanLanguageFile) {
  TLangChanger lang;
  // The language file is loaded from the source tree; if it does not report Loaded, the test stops
  // here.
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  TSaveImageDialog save;
  lang.TranslateForm(&save);
  EXPECT_EQ(save.windowTitle(), QStringLiteral("Speichern unter"));
  EXPECT_EQ(save.ButtonSave->text(), QStringLiteral("Speichern"));
  EXPECT_EQ(save.LabelFileType->text(), QStringLiteral("Dateityp:"));
  TSaveOptionsDialog options(ioTIFF, TIOParams());
  lang.TranslateForm(&options);
  // Combo item texts are translated in a separate call, which passes each English text to the
  // given function; here that function is the language file's message lookup.
  options.translateItems([&](const QString& english) { return lang.TranslateMessage(english); });
  EXPECT_EQ(options.windowTitle(), QStringLiteral("Speicheroptionen"));
  EXPECT_EQ(options.ComboTiffCompression->itemText(0), QStringLiteral("Unkomprimiert"));
  // The question asked before a file is replaced is translated as a message, not through a form.
  EXPECT_EQ(lang.TranslateMessage(QStringLiteral("Do you want to replace it?")),
            QStringLiteral("Möchten Sie sie ersetzen?"));
}

}  // namespace
}  // namespace pictaro
