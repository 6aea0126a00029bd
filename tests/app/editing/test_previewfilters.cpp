// The preview dialog's "User filter" and "Morph filters" pages: the filter files without a window,
// what each page runs on a bitmap, and both pages driven through their controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "app/ModalTesting.h"
#include "app/TestFiles.h"
#include "app/editing/PixelTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/FilterFile.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPageUserFilter.h"
#include "editing/PreviewPages.h"
#include "imaging/ops/Effects.h"
#include "shell/LangChanger.h"

namespace pictaro {
namespace {

using test::readFile;
using test::samePixels;
using test::whileOpen;
using test::writeFile;

// Every pixel differs from its neighbours, so that a kernel's or a window's effect shows.
TIEBitmap gradient(int width, int height) {
  // A 3-byte-per-pixel bitmap; each channel comes from its own formula in x and y, so neighbouring
  // pixels differ in all channels.
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      // The casts wrap modulo 256. For example, x=2, y=3 gives 14+9=23, 15+40+60=115 and 15+20=35,
      // while x=36, y=10 gives 352 for the first channel, which is stored as 96.
      p[0] = static_cast<std::uint8_t>(x * 7 + y * y);
      p[1] = static_cast<std::uint8_t>(y * 5 + 40 + (x % 3) * 30);
      p[2] = static_cast<std::uint8_t>((x + y) * 3 + 20);
    }
  return b;
}

const TUserFilter kSharpen{{{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}}, 1};
// Uses the range ends accepted by the dialog's fields (-100 and 100) and a negative divisor, so it
// is a filter that no preset matches (IEUserFilterPresetOf gives -1 for it).
const TUserFilter kOdd{{{{-100, 2, 3}, {4, 100, -6}, {7, 0, 9}}}, -7};

// ---- Filter files --------------------------------------------------------------------------------

TEST(FilterFile, GoodTextsGiveTheirFilter) {
  // Each case has a label for the trace, a text to parse and the filter that must come out of it.
  struct Case {
    const char* what;
    std::string text;
    TUserFilter expected;
  };
  // All three texts must parse to the same values. Comments, blank lines, tabs, CR LF endings, a
  // leading plus sign, leading zeros and a missing final line end are all accepted.
  const Case cases[] = {
      {"as Save writes it", "pictaro-filter 1\n0 -1 0\n-1 5 -1\n0 -1 0\n1\n", kSharpen},
      {"comments, blank lines, tabs, CR LF, no last line end, signs",
       "# my filter\r\n\r\n  pictaro-filter\t1   # the header\r\n-100 +2 3\r\n\t4 100 -6\r\n# between\r\n7 0 "
       "+9\r\n\r\n-7",
       kOdd},
      {"leading zeros", "pictaro-filter 1\n000 -001 0\n-1 05 -1\n0 -1 0\n+1\n# end\n\n", kSharpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUserFilter read;
    const TFilterReadResult result = IEParseFilterText(c.text, read);
    // When parsing fails, the fault's text and its line are printed, so a failing case shows where
    // the parser stopped.
    EXPECT_TRUE(result.ok()) << IEFilterFaultText(result.fault) << " at line " << result.line;
    EXPECT_EQ(read, c.expected);
  }
}

TEST(FilterFile, BadTextsAreRefusedWithTheLineAndTheFault) {
  const std::string header = "pictaro-filter 1\n";
  const std::string rows = "1 2 3\n4 5 6\n7 8 9\n";
  struct Case {
    std::string text;
    TFilterFault fault;
    int line;
    std::string token;
  };
  const Case cases[] = {
      {"", TFilterFault::NotAFilterFile, 0, ""},
      {"# only a comment\n\n", TFilterFault::NotAFilterFile, 0, ""},
      {"\x89PNG\r\n\x1a\n", TFilterFault::NotAFilterFile, 1, ""},
      {"pictaro-filter\n" + rows + "1\n", TFilterFault::NotAFilterFile, 1, ""},
      {"1 2 3\n" + rows, TFilterFault::NotAFilterFile, 1, ""},
      {"pictaro-filter 2\n" + rows + "1\n", TFilterFault::UnsupportedVersion, 1, "2"},
      {"pictaro-filter 1 extra\n" + rows + "1\n", TFilterFault::ExtraValues, 1, ""},
      {header + "1 2 x\n4 5 6\n7 8 9\n1\n", TFilterFault::NotANumber, 2, "x"},
      {header + "\n1 2 3\n4 5.5 6\n7 8 9\n1\n", TFilterFault::NotANumber, 4, "5.5"},
      {header + "1 2 3\n4 +-5 6\n7 8 9\n1\n", TFilterFault::NotANumber, 3, "+-5"},
      {header + "1 2 3\n4 5 6\n7 8 --9\n1\n", TFilterFault::NotANumber, 4, "--9"},
      {header + "1 2 101\n4 5 6\n7 8 9\n1\n", TFilterFault::OutOfRange, 2, "101"},
      {header + "1 2 3\n-101 5 6\n7 8 9\n1\n", TFilterFault::OutOfRange, 3, "-101"},
      {header + rows + "99999999999999999999999\n", TFilterFault::OutOfRange, 5, "99999999999999999999999"},
      {header + "1 2\n4 5 6\n7 8 9\n1\n", TFilterFault::MissingValues, 2, ""},
      {header + "1 2 3 4\n4 5 6\n7 8 9\n1\n", TFilterFault::ExtraValues, 2, ""},
      {header + "1 2 3\n4 5 6\n", TFilterFault::MissingRow, 4, ""},
      {header + rows, TFilterFault::MissingDivisor, 5, ""},
      {header + rows + "# no divisor\n", TFilterFault::MissingDivisor, 6, ""},
      {header + rows + "1 2\n", TFilterFault::ExtraValues, 5, ""},
      {header + rows + "1\n0 0 0\n", TFilterFault::ExtraLine, 6, ""},
      {header + rows + "1\n" + std::string(kFilterFileLimit, '#'), TFilterFault::TooLarge, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    TUserFilter filter = kOdd;
    const TFilterReadResult result = IEParseFilterText(c.text, filter);
    EXPECT_EQ(result.fault, c.fault) << IEFilterFaultText(result.fault);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.token, c.token);
    EXPECT_EQ(filter, kOdd) << "a refused file changed the filter";
  }
}

TEST(FilterFile, WhatIsWrittenReadsBackTheSame) {
  // The written form is the header, a comment line, three kernel rows and the divisor, each ending
  // with a newline.
  EXPECT_EQ(IEFilterText(kSharpen),
            "pictaro-filter 1\n# kernel rows, top to bottom; then the divisor (0 counts as 1)\n"
            "0 -1 0\n-1 5 -1\n0 -1 0\n1\n");
  QTemporaryDir dir;
  const std::string file = (dir.path() + "/odd.flt").toStdString();
  std::vector<TUserFilter> filters{kOdd};
  // Round-trips kOdd and every preset through the same file, which is overwritten each time.
  for (const TUserFilterPreset& preset : IEUserFilterPresets()) filters.push_back(preset.filter);
  for (const TUserFilter& written : filters) {
    ASSERT_EQ(IEWriteFilterFile(file, written), 0);
    // Starts with a divisor of 55, which none of the written filters has, so equality proves the
    // divisor was read from the file.
    TUserFilter read{{}, 55};
    EXPECT_TRUE(IEReadFilterFile(file, read).ok());
    EXPECT_EQ(read, written);
  }
}

TEST(FilterFile, FilesThatCannotBeReadOrWritten) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  TUserFilter filter = kOdd;
  TFilterReadResult result = IEReadFilterFile(folder + "/missing.flt", filter);
  EXPECT_EQ(result.fault, TFilterFault::CannotRead);
  // The error field holds the system's error number; a missing file and a directory give different
  // numbers.
  EXPECT_EQ(result.error, ENOENT);
  result = IEReadFilterFile(folder, filter);
  EXPECT_EQ(result.fault, TFilterFault::CannotRead);
  EXPECT_EQ(result.error, EISDIR);
  // Too large is told before the text is looked at.
  writeFile(folder + "/huge.flt", IEFilterText(kSharpen) + std::string(kFilterFileLimit, '\n'));
  EXPECT_EQ(IEReadFilterFile(folder + "/huge.flt", filter).fault, TFilterFault::TooLarge);
  EXPECT_EQ(filter, kOdd);

  EXPECT_EQ(IEWriteFilterFile(folder + "/no/such/folder.flt", kSharpen), ENOENT);
  EXPECT_FALSE(std::filesystem::exists(folder + "/no"));
}

TEST(FilterFile, Presets) {
  const std::vector<TUserFilterPreset>& presets = IEUserFilterPresets();
  ASSERT_GE(presets.size(), 6u);
  // The first is what the page starts with.
  EXPECT_EQ(presets[0].filter, TUserFilter{});
  // The default TUserFilter is preset 0, the "No change" item that the page starts with.
  EXPECT_EQ(IEUserFilterPresetOf(TUserFilter{}), 0);
  EXPECT_EQ(IEUserFilterPresetOf(kOdd), -1);
  for (std::size_t i = 0; i < presets.size(); ++i) {
    SCOPED_TRACE(presets[i].name);
    // Each is told apart from the others, and a file can hold it.
    EXPECT_EQ(IEUserFilterPresetOf(presets[i].filter), int(i));
    TUserFilter read;
    EXPECT_TRUE(IEParseFilterText(IEFilterText(presets[i].filter), read).ok());
  }
  // A blur keeps a flat area as it is.
  TIEBitmap flat(5, 5, ie24RGB);
  // 15 bytes is 5 pixels times 3 channels; all are set to 77, and the copies make all five rows
  // the same.
  std::fill(flat.Scanline(0), flat.Scanline(0) + 15, 77);
  for (int y = 1; y < 5; ++y) std::copy(flat.Scanline(0), flat.Scanline(0) + 15, flat.Scanline(y));
  for (const char* name : {"Blur", "Smooth", "Sharpen"}) {
    SCOPED_TRACE(name);
    auto preset = std::find_if(presets.begin(), presets.end(),
                               [name](const TUserFilterPreset& p) { return std::string(p.name) == name; });
    ASSERT_NE(preset, presets.end());
    TIEBitmap b = flat.copy();
    // The preset's matrix and divisor are given to the engine operation directly, not through the
    // page.
    ApplyFilter(b, preset->filter.matrix, preset->filter.divisor);
    EXPECT_TRUE(samePixels(b, flat));
  }
}

// ---- The pages without a window ------------------------------------------------------------------

TEST(PreviewFilterPages, EachPageRunsItsEngineOperation) {
  // Odd sizes, so that the edges of the kernel and the morph window fall on uneven rows and
  // columns.
  const TIEBitmap source = gradient(37, 23);
  TPreviewValues values;
  values.userFilter = kOdd;
  TIEBitmap page = source.copy(), engine = source.copy();
  IEApplyPreviewPage(peUserFilt, values, page);
  // The page must give exactly the engine's result with the same kernel and divisor, pixel for
  // pixel.
  ApplyFilter(engine, kOdd.matrix, kOdd.divisor);
  EXPECT_TRUE(samePixels(page, engine));
  values.userFilter = kSharpen;
  page = source.copy(), engine = source.copy();
  IEApplyPreviewPage(peUserFilt, values, page);
  ApplyFilter(engine, kSharpen.matrix, 1);
  EXPECT_TRUE(samePixels(page, engine));
  EXPECT_FALSE(samePixels(page, source));

  // Morph filters 0 to 3 each change the gradient when the window is 2, and each matches
  // MorphFilter with the same arguments.
  for (int filter = 0; filter < 4; ++filter) {
    SCOPED_TRACE(filter);
    values.morphFilter = filter;
    values.morphWindow = 2;
    page = source.copy(), engine = source.copy();
    IEApplyPreviewPage(peMorph, values, page);
    MorphFilter(engine, 2, filter);
    EXPECT_TRUE(samePixels(page, engine));
    EXPECT_FALSE(samePixels(page, source));
  }

  // The start values leave the picture as it is.
  const TPreviewValues start;
  page = source.copy();
  IEApplyPreviewPage(peUserFilt, start, page);
  EXPECT_TRUE(samePixels(page, source));
}

TEST(PreviewFilterPages, TheMorphWindowShrinksWithThePreviewButNotBelowOne) {
  struct Case {
    int window;
    double scale;
    int expected;
  };
  // The window is scaled and then raised to at least 1. For example, 10 at 0.25 is 2.5, which
  // becomes 3; 5 at 0.05 is 0.25, which becomes 1.
  for (const Case& c : {Case{1, 0.1, 1}, Case{10, 0.25, 3}, Case{64, 0.5, 32}, Case{5, 0.05, 1}, Case{7, 1.0, 7}}) {
    SCOPED_TRACE(testing::Message() << c.window << " at " << c.scale);
    TPreviewValues values;
    values.morphWindow = c.window;
    values.userFilter = kOdd;
    const TPreviewValues scaled = IEPreviewValuesAtScale(values, c.scale);
    EXPECT_EQ(scaled.morphWindow, c.expected);
    // A kernel is the same at every size.
    EXPECT_EQ(scaled.userFilter, kOdd);
  }
}

// ---- The dialog over a window-less preview -----------------------------------------------------------

TUserFilter fields(const TPreviewPageUserFilter& page) {
  TUserFilter f;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) f.matrix[i][k] = page.EditKernel[i][k]->value();
  f.divisor = page.EditDivisor->value();
  return f;
}

// Each test opens the preview dialog over a 90x70 gradient, and any message box is answered by the
// scripted boxes instead of being shown.
class FilterDialog : public testing::Test {
 protected:
  void SetUp() override {
    host.view.Bitmap = gradient(90, 70);
    setMessages(&boxes);
  }
  // Unhooks the scripted boxes before the members are destroyed, so nothing keeps a pointer to
  // them afterwards.
  void TearDown() override { setMessages(nullptr); }
  std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

  WindowlessEditHost host;
  // Declared after host and built from it, so host must stay above it; members are initialised in
  // the order they are declared.
  TPreviewCommands commands{host};
  test::ScriptedMessages boxes;
  QTemporaryDir dir;
};

TEST_F(FilterDialog, APresetFillsTheKernelAndOkRunsTheEditedFilter) {
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peUserFilt}); },
                           [](TFormPreviews& d) {
                             // Only the requested page is shown, so the dialog has a single tab.
                             ASSERT_EQ(d.PageControl1->count(), 1);
                             EXPECT_EQ(d.PageControl1->tabText(0), "User filter");
                             TPreviewPageUserFilter& page = *d.PageUserFilter;
                             EXPECT_EQ(fields(page), TUserFilter{});
                             EXPECT_EQ(page.ComboBoxPresets->currentText(), "No change");
                             EXPECT_EQ(page.EditKernel[0][0]->minimum(), -100);
                             EXPECT_EQ(page.EditDivisor->maximum(), 100);
                             // Chosen with the keyboard, as a person would in the closed list.
                             const int sharpen = page.ComboBoxPresets->findText("Sharpen");
                             // The index must be above 0 so that at least one Down key is pressed;
                             // each Down moves the closed list one item.
                             ASSERT_GT(sharpen, 0);
                             page.ComboBoxPresets->setFocus();
                             for (int i = 0; i < sharpen; ++i) QTest::keyClick(page.ComboBoxPresets, Qt::Key_Down);
                             EXPECT_EQ(fields(page), kSharpen);
                             // Edited by hand, the kernel is no preset any more.
                             page.EditKernel[1][1]->setValue(6);
                             // After a hand edit, index -1 means no preset item is selected.
                             EXPECT_EQ(page.ComboBoxPresets->currentIndex(), -1);
                             // The dialog's values follow the edited field at once, before OK is
                             // pressed.
                             EXPECT_EQ(d.values().userFilter.matrix[1][1], 6);
                             d.BitBtnOk->click();
                           });
  // The expected result is the unchanged start bitmap filtered with Sharpen where the centre
  // weight was changed to 6.
  TIEBitmap expected = before.copy();
  TUserFilter edited = kSharpen;
  edited.matrix[1][1] = 6;
  ApplyFilter(expected, edited.matrix, edited.divisor);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  // OK leaves exactly one undo entry for the filter it applied.
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

// Chooses `file` in the page's file dialog, opened by `button`.
void chooseInFileDialog(QPushButton* button, const QString& file) {
  whileOpen<QFileDialog>([button] { button->click(); },
                         [&file](QFileDialog& f) {
                           // The file dialog must be a Qt widget, not the system's own dialog, so
                           // the test can reach it and set its file.
                           EXPECT_TRUE(f.testOption(QFileDialog::DontUseNativeDialog));
                           EXPECT_EQ(f.nameFilters(), QStringList{"Filter (*.flt)"});
                           f.selectFile(file);
                           static_cast<QDialog&>(f).accept();  // the file dialog's own accept, by its base
                         });
}

TEST_F(FilterDialog, LoadSetsTheFieldsAndABadFileLeavesThem) {
  writeFile(path("odd.flt"), "pictaro-filter 1\n# a test\n-100 2 3\n4 100 -6\n7 0 9\n-7\n");
  writeFile(path("bad.flt"), "pictaro-filter 1\n1 1 1\n1 x 1\n1 1 1\n9\n");
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peUserFilt}); },
                           [&](TFormPreviews& d) {
                             TPreviewPageUserFilter& page = *d.PageUserFilter;
                             chooseInFileDialog(page.BtnLoadFilter, QString::fromStdString(path("odd.flt")));
                             EXPECT_EQ(fields(page), kOdd);
                             EXPECT_EQ(page.ComboBoxPresets->currentIndex(), -1);
                             EXPECT_TRUE(boxes.errors.empty());

                             chooseInFileDialog(page.BtnLoadFilter, QString::fromStdString(path("bad.flt")));
                             // The refused file leaves the fields as the previous load set them,
                             // and one error box gives the path, the line and the token.
                             EXPECT_EQ(fields(page), kOdd);
                             ASSERT_EQ(boxes.errors.size(), 1u);
                             EXPECT_EQ(boxes.errors[0],
                                       QString::fromStdString("The filter cannot be read from " + path("bad.flt") +
                                                              ": line 3: not a number (x)"));
                             // Calls loadFrom directly, without the file dialog; a missing file
                             // fails and its box ends with the system's message.
                             EXPECT_FALSE(page.loadFrom(QString::fromStdString(path("none.flt"))));
                             EXPECT_TRUE(boxes.errors.back().endsWith("none.flt: No such file or directory"));
                             EXPECT_EQ(fields(page), kOdd);
                             d.BitBtnOk->click();
                           });
  // A fresh gradient of the same size is the same as the bitmap set in SetUp, because gradient
  // always gives the same pixels.
  TIEBitmap expected = gradient(90, 70);
  ApplyFilter(expected, kOdd.matrix, kOdd.divisor);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
}

TEST_F(FilterDialog, SaveWritesWhatLoadReads) {
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peUserFilt}); },
                           [&](TFormPreviews& d) {
                             TPreviewPageUserFilter& page = *d.PageUserFilter;
                             page.setFilter(kOdd);
                             // Without an extension the name gets ".flt".
                             chooseInFileDialog(page.BtnSaveFilter, QString::fromStdString(path("mine")));
                             EXPECT_EQ(readFile(path("mine.flt")), IEFilterText(kOdd));
                             // The fields are cleared first, so the load below has to bring kOdd
                             // back from the file.
                             page.setFilter(TUserFilter{});
                             chooseInFileDialog(page.BtnLoadFilter, QString::fromStdString(path("mine.flt")));
                             EXPECT_EQ(fields(page), kOdd);

                             // Saving into a folder that does not exist fails; this is the first
                             // error box, because the save and load before it succeeded.
                             EXPECT_FALSE(page.saveTo(QString::fromStdString(path("gone/mine.flt"))));
                             ASSERT_EQ(boxes.errors.size(), 1u);
                             EXPECT_EQ(boxes.errors[0],
                                       QString::fromStdString("The filter cannot be saved to " + path("gone/mine.flt") +
                                                              ": No such file or directory"));
                             d.BitBtnCancel->click();
                           });
  // Cancel changes nothing and leaves no undo entry.
  EXPECT_FALSE(host.proc.CanUndo());
}

TEST_F(FilterDialog, MorphClosingWithAWindowOfTwo) {
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peMorph}); },
                           [](TFormPreviews& d) {
                             EXPECT_EQ(d.PageControl1->tabText(0), "Morph filters");
                             QStringList items;
                             for (int i = 0; i < d.ComboBoxMorphFilter->count(); ++i)
                               items << d.ComboBoxMorphFilter->itemText(i);
                             EXPECT_EQ(items, (QStringList{"Maximum", "Minimum", "Opening", "Closing"}));
                             EXPECT_EQ(d.ComboBoxMorphFilter->currentIndex(), 0);
                             EXPECT_EQ(d.TrackBarMorphWindow->minimum(), 1);
                             EXPECT_EQ(d.TrackBarMorphWindow->maximum(), 64);
                             EXPECT_EQ(d.EditMorphWindow->value(), 1);
                             d.ComboBoxMorphFilter->setCurrentIndex(3);
                             // The spin box and the slider are linked, so setting one moves the
                             // other.
                             d.EditMorphWindow->setValue(2);
                             EXPECT_EQ(d.TrackBarMorphWindow->value(), 2);
                             d.BitBtnOk->click();
                           });
  TIEBitmap expected = before.copy();
  MorphFilter(expected, 2, 3);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

TEST_F(FilterDialog, ResetBringsBackTheStartValues) {
  // All effect pages are opened, so that Reset can be shown to reset the user-filter page and the
  // morph page together.
  whileOpen<TFormPreviews>([&] { commands.DoPreviews(IEAllEffectsPages()); },
                           [](TFormPreviews& d) {
                             d.PageUserFilter->setFilter(kOdd);
                             d.ComboBoxMorphFilter->setCurrentIndex(2);
                             d.EditMorphWindow->setValue(9);
                             d.BtnReset->click();
                             EXPECT_EQ(fields(*d.PageUserFilter), TUserFilter{});
                             // Reset selects "No change" again in the preset list, not only the
                             // matching kernel values.
                             EXPECT_EQ(d.PageUserFilter->ComboBoxPresets->currentIndex(), 0);
                             EXPECT_EQ(d.values().morphFilter, 0);
                             EXPECT_EQ(d.values().morphWindow, 1);
                             d.BitBtnCancel->click();
                           });
}

TEST(PreviewFilterTranslation, TheShippedGermanFileTranslatesThePages) {
  TLangChanger lang;
  // The language file is read from the source tree; PICTARO_SOURCE_DIR is built into the path at
  // compile time.
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  // The dialog is built directly with both pages and the language changer, without going through
  // the preview commands.
  TFormPreviews dialog({peUserFilt, peMorph}, nullptr, &lang);
  lang.TranslateForm(&dialog);
  ASSERT_EQ(dialog.PageControl1->count(), 2);
  EXPECT_EQ(dialog.PageControl1->tabText(0), "Benutzerfilter");
  EXPECT_EQ(dialog.PageControl1->tabText(1), "Morphologische Filter");
  const TPreviewPageUserFilter& page = *dialog.PageUserFilter;
  EXPECT_EQ(page.LabelDivisor->text(), "Teiler:");
  EXPECT_EQ(page.BtnLoadFilter->text(), "&Laden");
  EXPECT_EQ(page.BtnSaveFilter->text(), "&Speichern");
  EXPECT_EQ(page.ComboBoxPresets->itemText(0), "Keine Änderung");
  // Every preset has its German name.
  for (int i = 0; i < page.ComboBoxPresets->count(); ++i)
    EXPECT_NE(page.ComboBoxPresets->itemText(i), QString::fromLatin1(IEUserFilterPresets()[std::size_t(i)].name));
  EXPECT_EQ(dialog.ComboBoxMorphFilter->itemText(3), "Schließen");
  // The morph window's label is found by its object name, so the test depends on that name.
  EXPECT_EQ(dialog.findChild<QLabel*>("LabelMorphWindow")->text(), "Fenstergröße:");
}

}  // namespace
}  // namespace pictaro
