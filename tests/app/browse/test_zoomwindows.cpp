// The custom zoom dialog and the full-screen preview: their controls and texts, the answers the
// dialog gives, translation, and the full-screen view's zoom kept apart from the main preview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <functional>

#include "browse/FormFullScr.h"
#include "browse/ZoomLevel.h"
#include "imaging/IEBitmap.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

// Each entry is a msgid with its msgstr; all but the first carry a msgctxt that has to match the
// form's context ("TZoomLevel" or "TFormFullScr"). The first has no context and holds the integer
// error template whose %s the custom zoom command fills with the rejected text. The non-ASCII
// letters are UTF-8 bytes in the literal, so the tests compare them with QString::fromUtf8.
const char kGermanLng[] =
    "msgid \"'%s' is not a valid integer value\"\n"
    "msgstr \"'%s' ist kein gültiger ganzzahliger Wert\"\n\n"
    "msgctxt \"TZoomLevel\"\nmsgid \"Zoom Level\"\nmsgstr \"Zoomstufe\"\n\n"
    "msgctxt \"TZoomLevel\"\nmsgid \"Zoom, % \"\nmsgstr \"Vergrößerung, % \"\n\n"
    "msgctxt \"TZoomLevel\"\nmsgid \"OK\"\nmsgstr \"Jawohl\"\n\n"
    "msgctxt \"TZoomLevel\"\nmsgid \"Cancel\"\nmsgstr \"Abbrechen\"\n\n"
    "msgctxt \"TFormFullScr\"\nmsgid \"Full Screen Preview\"\nmsgstr \"Vollbildvorschau\"\n\n"
    "msgctxt \"TFormFullScr\"\nmsgid \"Zoom In\"\nmsgstr \"Vergrößern\"\n\n"
    "msgctxt \"TFormFullScr\"\nmsgid \"Zoom Out\"\nmsgstr \"Verkleinern\"\n\n"
    "msgctxt \"TFormFullScr\"\nmsgid \"Zoom Original\"\nmsgstr \"Originalgröße\"\n";

// A small German language file in a temporary folder.
struct GermanFile {
  // dir is declared before path so that it exists when path's initializer calls dir.filePath;
  // swapping the two members would build the path from an unconstructed directory.
  QTemporaryDir dir;
  QString path;
  // The QFile is closed when it leaves scope at the end of the constructor, so the bytes are on
  // disk before any test hands the path to SetLangFile.
  GermanFile() : path(dir.filePath("German.lng")) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The const char* overload of write stops at the terminating NUL, so exactly the text of
    // kGermanLng is written.
    file.write(kGermanLng);
  }
};

// Keeps every error text in the order it was shown, answers every confirmation with false and
// drops information messages.
struct RecordingMessages : TMessages {
  QStringList errors;
  bool confirm(QWidget*, const QString&) override { return false; }
  void error(QWidget*, const QString& text) override { errors << text; }
  void information(QWidget*, const QString&) override {}
};

// Installs the recording message seam for one test.
struct MessageSeam {
  // recorded is declared before previous because previous's initializer already passes &recorded
  // to setMessages.
  RecordingMessages recorded;
  TMessages* previous;
  // setMessages returns the seam that was installed before; the destructor puts it back, so one
  // test's recordings never reach the next.
  MessageSeam() : previous(setMessages(&recorded)) {}
  ~MessageSeam() { setMessages(previous); }
};

// Runs `step` on the modal window once the caller's exec() has opened it.
template <class Window>
void whenModalOpens(std::function<void(Window&)> step) {
  // A zero-delay timer runs only once an event loop spins, which is the exec() the caller starts
  // next; so whenModalOpens must be called before the blocking command. A failed ASSERT_NE returns
  // from this lambda only.
  QTimer::singleShot(0, [step] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr) << "no modal window open";
    step(*window);
  });
}

// Channel 0 is the column and channel 1 the row, both truncated to 8 bits; channel 2 switches
// every 8 columns, e.g. x = 0..7 gives 0 and x = 8..15 gives 255.
TIEBitmap stripes(int w, int h) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = (x / 8) % 2 ? 255 : 0;
    }
  return b;
}

// Compares rowBytes() bytes of each row, after the size and pixel format already match.
bool samePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Scanline(y), b.Scanline(y), a.rowBytes()) != 0) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The custom zoom dialog.

TEST(ZoomLevel, ControlsTextsAndList) {
  TZoomLevel dialog;
  EXPECT_EQ(dialog.objectName(), "ZoomLevel");
  // contextOf gives the context the language file's msgctxt entries must name for this dialog to
  // be translated.
  EXPECT_EQ(TLangChanger::contextOf(&dialog), "TZoomLevel");
  EXPECT_EQ(dialog.windowTitle(), "Zoom Level");
  EXPECT_EQ(dialog.GroupBox1->title(), "Zoom, % ");
  EXPECT_EQ(dialog.ZoomBox1->parentWidget(), dialog.GroupBox1);
  EXPECT_TRUE(dialog.ZoomBox1->isEditable());
  QStringList items;
  for (int i = 0; i < dialog.ZoomBox1->count(); ++i) items << dialog.ZoomBox1->itemText(i);
  // Eleven preset percentages in ascending order; the box stays editable, so any other text can
  // still be typed.
  EXPECT_EQ(items, QStringList({"10", "25", "50", "75", "100", "125", "150", "200", "300", "400", "800"}));
  EXPECT_EQ(dialog.BitBtn1->text(), "OK");
  EXPECT_TRUE(dialog.BitBtn1->isDefault());
  EXPECT_EQ(dialog.BitBtn2->text(), "Cancel");
  // findChild returns the first child with that name, so equality shows no other child of the
  // dialog carries the same object name.
  for (QWidget* w : {static_cast<QWidget*>(dialog.ZoomBox1), static_cast<QWidget*>(dialog.BitBtn1),
                     static_cast<QWidget*>(dialog.BitBtn2)})
    EXPECT_EQ(dialog.findChild<QWidget*>(w->objectName()), w);
  EXPECT_EQ(dialog.ZoomBox1->objectName(), "ZoomBox1");
  EXPECT_EQ(dialog.BitBtn1->objectName(), "BitBtn1");
  EXPECT_EQ(dialog.BitBtn2->objectName(), "BitBtn2");

  dialog.show();
  QCoreApplication::processEvents();
  // Equal minimum and maximum sizes after the first show mean the user cannot resize the frame.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a fixed frame";
  // Once shown, the box already holds a value rather than starting blank.
  EXPECT_FALSE(dialog.ZoomBox1->currentText().isEmpty());
}

TEST(ZoomLevel, TextRoundTripKeepsWhatWasTyped) {
  TZoomLevel dialog;
  // The dialog stores the text exactly as given, blanks, signs, fractions and letters included;
  // checking it is left to runCustomZoom.
  for (const QString text : {"33", "800", "", "12.5", " 7", "-5", "abc"}) {
    dialog.setZoomText(text);
    EXPECT_EQ(dialog.zoomText(), text);
  }
  // Choosing a preset from the list reaches zoomText just as typed text does.
  dialog.ZoomBox1->setCurrentIndex(dialog.ZoomBox1->findText("300"));
  EXPECT_EQ(dialog.zoomText(), "300");
}

TEST(ZoomLevel, OkAndCancelButtonsAndTheKeyboard) {
  struct Case {
    const char* name;
    std::function<void(TZoomLevel&)> act;
    int result;
  };
  // Each case opens a fresh dialog, types "250" and finishes it one way; Esc and the Cancel button
  // reject, OK and Return in the box accept.
  const std::vector<Case> cases = {
      {"OK", [](TZoomLevel& d) { QTest::mouseClick(d.BitBtn1, Qt::LeftButton); }, QDialog::Accepted},
      {"Cancel", [](TZoomLevel& d) { QTest::mouseClick(d.BitBtn2, Qt::LeftButton); }, QDialog::Rejected},
      {"Esc", [](TZoomLevel& d) { QTest::keyClick(d.ZoomBox1, Qt::Key_Escape); }, QDialog::Rejected},
      {"Enter in the box", [](TZoomLevel& d) { QTest::keyClick(d.ZoomBox1, Qt::Key_Return); }, QDialog::Accepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZoomLevel dialog;
    // open() shows the dialog without blocking, so the test keeps running; activating it and
    // focusing the box make the key cases reach ZoomBox1.
    dialog.open();
    dialog.activateWindow();
    dialog.ZoomBox1->setFocus();
    QCoreApplication::processEvents();
    dialog.setZoomText("250");
    // The spy is made after the setup, so only the action under test is counted.
    QSignalSpy finished(&dialog, &QDialog::finished);
    c.act(dialog);
    ASSERT_EQ(finished.count(), 1);
    // The first argument of finished is the dialog's result code.
    EXPECT_EQ(finished.at(0).at(0).toInt(), c.result);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.zoomText(), "250");
    // An editable QComboBox's default insert policy adds the entered text on Return; this shows
    // the list keeps only its presets.
    EXPECT_EQ(dialog.ZoomBox1->findText("250"), -1) << "typing does not grow the list";
  }
}

// The list must not complete what is typed: "3" stays 3, not the listed 300.
TEST(ZoomLevel, TypedNumberIsTakenAsItStands) {
  TZoomLevel dialog;
  dialog.setZoomText("100");
  dialog.open();
  QCoreApplication::processEvents();
  // The box holds "100" before the key; the expected result "3" shows the typed digit replaces it
  // and is not completed to the listed 300.
  QTest::keyClicks(dialog.ZoomBox1, "3");
  QSignalSpy finished(&dialog, &QDialog::finished);
  QTest::keyClick(dialog.ZoomBox1, Qt::Key_Return);
  // A single Return is enough, so no completion popup takes the first one.
  ASSERT_EQ(finished.count(), 1) << "the first Enter closes the dialog";
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
  EXPECT_EQ(dialog.zoomText(), "3");
}

TEST(ZoomLevel, TranslatedFromTheLanguageFile) {
  GermanFile german;
  TLangChanger lang;
  // Loaded is checked first, so a translation failure below points at TranslateForm rather than at
  // reading the file.
  ASSERT_EQ(lang.SetLangFile(german.path), TLangChanger::FileState::Loaded);
  TZoomLevel dialog;
  lang.TranslateForm(&dialog);
  EXPECT_EQ(dialog.windowTitle(), "Zoomstufe");
  EXPECT_EQ(dialog.GroupBox1->title(), QString::fromUtf8("Vergrößerung, % "));
  EXPECT_EQ(dialog.BitBtn1->text(), "Jawohl");
  EXPECT_EQ(dialog.BitBtn2->text(), "Abbrechen");
  QStringList items;
  for (int i = 0; i < dialog.ZoomBox1->count(); ++i) items << dialog.ZoomBox1->itemText(i);
  // The preset numbers have no entries in the file and stay as they are.
  EXPECT_EQ(items.first(), "10") << "numbers are not translated";
}

// The whole custom zoom command, from opening to the zoom handed back.
TEST(ZoomLevel, CustomZoomCommand) {
  struct Case {
    // typed is what is entered before OK; applied is both the expected return value and whether
    // the callback ran; value is the zoom handed to it; error is the one expected message, or
    // none.
    const char* typed;  // nullptr: Cancel
    bool applied;
    int value;
    const char* error;
  };
  // Whole numbers pass even when zero or negative; "12.5", the empty text and "abc" are not
  // integers, and the German template gets the typed text inserted between its quotes.
  const Case cases[] = {
      {"800", true, 800, nullptr},
      {"0", true, 0, nullptr},  // accepted here, ignored by the view
      {"-5", true, -5, nullptr},
      {"12.5", false, 0, "'12.5' ist kein gültiger ganzzahliger Wert"},
      {"", false, 0, "'' ist kein gültiger ganzzahliger Wert"},
      {"abc", false, 0, "'abc' ist kein gültiger ganzzahliger Wert"},
      {nullptr, false, 0, nullptr},
  };
  GermanFile german;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "Cancel");
    // A fresh seam and language object for each case, so errors and loaded translations do not
    // carry over from the previous case.
    MessageSeam seam;
    TLangChanger lang;
    QString opened, title;
    // Scheduled before runCustomZoom, whose modal exec() then runs this step; the opening text and
    // title are taken while the dialog is on screen.
    whenModalOpens<TZoomLevel>([&](TZoomLevel& d) {
      opened = d.zoomText();
      title = d.windowTitle();
      if (c.typed) {
        d.setZoomText(QString::fromUtf8(c.typed));
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
      } else {
        QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
      }
    });
    std::vector<int> applied;
    // The current zoom of 33.8 opens the dialog showing "33": truncated, since rounding would give
    // 34. The parent is null and every value the command applies is collected.
    const bool result =
        TZoomLevel::runCustomZoom(nullptr, lang, german.path, 33.8, [&](int zoom) { applied.push_back(zoom); });
    EXPECT_EQ(opened, "33") << "the current zoom, truncated";
    EXPECT_EQ(title, "Zoomstufe") << "translated before it is shown";
    EXPECT_EQ(result, c.applied);
    // A successful command applies its value exactly once; a rejected or cancelled one applies
    // nothing.
    EXPECT_EQ(applied, c.applied ? std::vector<int>{c.value} : std::vector<int>{});
    EXPECT_EQ(seam.recorded.errors, c.error ? QStringList{QString::fromUtf8(c.error)} : QStringList{});
  }
}

// ---------------------------------------------------------------------------------------------
// The full-screen preview.

struct SourceView {
  // A distinct background, unequal horizontal and vertical resolution and a zoom of 57 let each
  // copied property be told apart, and the zoom be checked unchanged later.
  TImageView view;
  explicit SourceView(int w = 300, int h = 200) {
    view.AssignBitmap(stripes(w, h));
    view.SetBackground(QColor(12, 34, 56));
    view.SetDpi(300, 150);
    view.SetZoom(57);
  }
};

TEST(FormFullScr, ControlsAndButtons) {
  TFormFullScr form;
  EXPECT_EQ(form.objectName(), "FormFullScr");
  EXPECT_EQ(TLangChanger::contextOf(&form), "TFormFullScr");
  EXPECT_EQ(form.windowTitle(), "Full Screen Preview");
  EXPECT_EQ(form.ImageView1->objectName(), "ImageView1");
  // Both mouse zooming and mouse scrolling are on in the full-screen view.
  EXPECT_TRUE(form.ImageView1->MouseZoom());
  EXPECT_TRUE(form.ImageView1->MouseScroll());
  EXPECT_TRUE(form.isModal());

  form.show();
  QCoreApplication::processEvents();
  // Showing the form maximises it.
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(form.ImageView1->geometry(), form.rect()) << "the view fills the window";

  const std::vector<std::pair<QToolButton*, QString>> buttons = {
      {form.RxSpeedButton1, "Zoom In"}, {form.RxSpeedButton2, "Zoom Out"}, {form.RxSpeedButton3, "Zoom Original"}};
  // The buttons are measured from the viewport's top-left corner in form coordinates.
  const QPoint corner = form.ImageView1->viewport()->mapTo(&form, QPoint(0, 0));
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    QToolButton* b = buttons[i].first;
    SCOPED_TRACE(buttons[i].second.toStdString());
    // Names run RxSpeedButton1 to RxSpeedButton3, in the same order as the expected texts.
    EXPECT_EQ(b->objectName(), QString("RxSpeedButton%1").arg(i + 1));
    EXPECT_EQ(b->text(), buttons[i].second);
    EXPECT_EQ(b->toolTip(), buttons[i].second);
    EXPECT_FALSE(b->icon().isNull()) << "never an empty button";
    EXPECT_EQ(b->size(), QSize(32, 32));
    EXPECT_TRUE(b->isVisible());
    // Each button is 32 wide, so button i starts 32 * i to the right of the corner: 0, 32 and 64.
    EXPECT_EQ(b->mapTo(&form, QPoint(0, 0)), corner + QPoint(32 * static_cast<int>(i), 0)) << "side by side";
  }
}

TEST(FormFullScr, AssignCopiesImageBackgroundAndResolutionNotZoom) {
  SourceView source;
  TFormFullScr form;
  // The form's own zoom is set to 80 first; it is still 80 after assignFrom, while the source's is
  // 57.
  form.ImageView1->SetZoom(80);
  form.assignFrom(source.view);
  EXPECT_TRUE(samePixels(form.ImageView1->Bitmap(), source.view.Bitmap()));
  EXPECT_EQ(form.ImageView1->BackgroundColor(), QColor(12, 34, 56));
  EXPECT_EQ(form.ImageView1->DpiX(), 300);
  EXPECT_EQ(form.ImageView1->DpiY(), 150);
  EXPECT_EQ(form.ImageView1->Zoom(), 80);

  // A copy: later edits of the main preview do not reach the window.
  source.view.IEBitmap()->Scanline(0)[0] ^= 0xFF;
  // Flipping the source's first byte leaves the form's pixels as they were, so the form holds its
  // own copy.
  EXPECT_FALSE(samePixels(form.ImageView1->Bitmap(), source.view.Bitmap()));
}

TEST(FormFullScr, ButtonsZoomTheirOwnViewOnly) {
  SourceView source;
  TFormFullScr form;
  form.assignFrom(source.view);
  form.show();
  QCoreApplication::processEvents();

  // Zoom Original sets exactly 100 whatever the fitted zoom was.
  QTest::mouseClick(form.RxSpeedButton3, Qt::LeftButton);
  EXPECT_EQ(form.ImageView1->Zoom(), 100);
  struct Step {
    QToolButton* button;
    int truncated;
  };
  // Each step is compared truncated: the values 141, 200, 282 and 400 are what repeated factors of
  // the square root of 2 give from 100, and zooming out walks them back.
  const Step steps[] = {{form.RxSpeedButton1, 141}, {form.RxSpeedButton1, 200}, {form.RxSpeedButton1, 282},
                        {form.RxSpeedButton1, 400}, {form.RxSpeedButton2, 282}, {form.RxSpeedButton2, 200},
                        {form.RxSpeedButton2, 141}};
  for (const Step& s : steps) {
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(static_cast<int>(form.ImageView1->Zoom()), s.truncated);
  }
  QTest::mouseClick(form.RxSpeedButton2, Qt::LeftButton);
  // Four steps in and four out return to 100 only within a floating-point tolerance.
  EXPECT_NEAR(form.ImageView1->Zoom(), 100, 1e-9);
  QTest::mouseClick(form.RxSpeedButton2, Qt::LeftButton);
  // One more step out, then Zoom Original: back to exactly 100.
  QTest::mouseClick(form.RxSpeedButton3, Qt::LeftButton);
  EXPECT_EQ(form.ImageView1->Zoom(), 100) << "Zoom Original";
  EXPECT_EQ(source.view.Zoom(), 57) << "the main preview keeps its zoom";
}

// An image of 2000 by 1500 is larger than the window, so fitting must go below 100.
TEST(FormFullScr, FitsWhenShownAndUntilTheUserZooms) {
  SourceView source(2000, 1500);
  TFormFullScr form;
  form.assignFrom(source.view);
  // Before the first show no fitting has taken place and the zoom is 100.
  EXPECT_EQ(form.ImageView1->Zoom(), 100);
  form.show();
  QCoreApplication::processEvents();
  // Guards that the maximised window really has a size, or the fit check below would say nothing.
  ASSERT_GT(form.ImageView1->width(), 100);
  EXPECT_LT(form.ImageView1->Zoom(), 100);
  EXPECT_DOUBLE_EQ(form.ImageView1->Zoom(), form.ImageView1->GetIdealZoom()) << "fits the maximised size";

  // A size that arrives after the show is fitted too, as long as the user has not zoomed.
  form.showNormal();
  form.resize(500, 400);
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(form.ImageView1->Zoom(), form.ImageView1->GetIdealZoom());

  // Calling the zoom-in slot directly counts as the user zooming, after which resizes keep that
  // zoom instead of fitting again.
  form.RxSpeedButton1Click();
  const double zoomed = form.ImageView1->Zoom();
  form.resize(600, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.ImageView1->Zoom(), zoomed) << "the user's zoom stays";

  // FormShow fits again even after the user zoomed; the main preview stays at 57 throughout.
  form.FormShow();
  EXPECT_DOUBLE_EQ(form.ImageView1->Zoom(), form.ImageView1->GetIdealZoom());
  EXPECT_EQ(source.view.Zoom(), 57);
}

// The whole full-screen command: translated, filled from the main preview, closed with Esc.
TEST(FormFullScr, FullScreenCommand) {
  GermanFile german;
  TLangChanger lang;
  SourceView source;
  bool seen = false;
  // Scheduled before runFullScreen so that it runs inside the command's modal loop; seen proves
  // the window really opened.
  whenModalOpens<TFormFullScr>([&](TFormFullScr& form) {
    seen = true;
    EXPECT_EQ(form.windowTitle(), "Vollbildvorschau");
    EXPECT_EQ(form.RxSpeedButton1->toolTip(), QString::fromUtf8("Vergrößern"));
    EXPECT_EQ(form.RxSpeedButton2->toolTip(), "Verkleinern");
    EXPECT_EQ(form.RxSpeedButton3->toolTip(), QString::fromUtf8("Originalgröße"));
    // The third button's visible text is translated as well as its tooltip.
    EXPECT_EQ(form.RxSpeedButton3->text(), QString::fromUtf8("Originalgröße"));
    EXPECT_TRUE(samePixels(form.ImageView1->Bitmap(), source.view.Bitmap()));
    EXPECT_DOUBLE_EQ(form.ImageView1->Zoom(), form.ImageView1->GetIdealZoom());
    // Zooming the full-screen view before Esc lets the final check show the main preview's zoom
    // untouched.
    form.RxSpeedButton1Click();
    QTest::keyClick(form.ImageView1, Qt::Key_Escape);
  });
  TFormFullScr::runFullScreen(nullptr, lang, german.path, source.view);
  EXPECT_TRUE(seen);
  // With Esc handled, no modal window is left once runFullScreen returns.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Esc closed it";
  EXPECT_EQ(source.view.Zoom(), 57);
}

TEST(FormFullScr, EmptyPreviewGivesAnEmptyWindow) {
  TImageView empty;
  TFormFullScr form;
  // A view with no image gives the form an empty bitmap, and zooming it in still leaves a positive
  // zoom.
  form.assignFrom(empty);
  form.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.ImageView1->Bitmap().empty());
  QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
  EXPECT_GT(form.ImageView1->Zoom(), 0);
}

}  // namespace
}  // namespace pictaro
