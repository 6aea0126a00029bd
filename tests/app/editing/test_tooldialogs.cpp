// The red-eye and channel dialogs driven through their controls over a window-less preview, and
// the names the channel dialog saves under.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/ModalTesting.h"
#include "app/TestFiles.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/ChannelFiles.h"
#include "editing/EditSession.h"
#include "editing/FormGetRGB.h"
#include "editing/FormRedEye.h"
#include "editing/ToolDialogCommands.h"
#include "imaging/io/ImageIO.h"
#include "shell/LangChanger.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

using test::whileOpen;

// ---- Channel file names -------------------------------------------------------------------------

struct NameCase {
  // The name as the user entered it, possibly with a folder or an extension.
  const char* name;
  // Inserted after the name once its extension has been removed.
  const char* suffix;
  // Only this file's extension is used; its name part is ignored.
  const char* source;
  const char* expected;
};

// Trace for "archive.tar.gz": only the last extension ".gz" is dropped, giving "archive.tar", then
// "_Red" is added, then ".jpeg" from the source. The entered extension never survives: "shots.png"
// with a source that has no extension becomes plain "shots_Red".
const NameCase kNameCases[] = {
    {"IMG_0012.tif", "_Green", "IMG_0012.tif", "IMG_0012_Green.tif"},
    {"/home/me/out/shots.png", "_Red", "photo.jpg", "/home/me/out/shots_Red.jpg"},
    {"shots", "_Blue", "photo.jpg", "shots_Blue.jpg"},
    {"archive.tar.gz", "_Red", "photo.jpeg", "archive.tar_Red.jpeg"},
    // A dot in a folder's name or at the start of the name is no extension.
    {"/data.d/shots", "_Red", "photo.png", "/data.d/shots_Red.png"},
    {".hidden", "_Red", "photo.png", ".hidden_Red.png"},
    {"shots.png", "_Red", "noextension", "shots_Red"},
};

// Each row is checked on its own; the trace names the failing row.
TEST(ChannelFiles, NameWithoutExtensionThenSuffixThenTheSourceExtension) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IEChannelFileName(c.name, c.suffix, c.source), c.expected);
  }
}

// ---- The red-eye dialog -----------------------------------------------------------------------

// A gray picture with a red patch in its middle: (R, G, B) = (200, 40, 40), which the rule turns
// into (0, 30, 20).
TIEBitmap redEyePicture() {
  // A 40×30 picture; each pixel is three bytes, stored in B, G, R order as written below.
  TIEBitmap image(40, 30, ie24RGB);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      std::uint8_t* p = image.Scanline(y) + 3 * x;
      // The patch spans x 10..29 and y 5..24, a 20×20 square in the middle of the picture.
      const bool red = x >= 10 && x < 30 && y >= 5 && y < 25;
      p[0] = red ? 40 : 90, p[1] = red ? 40 : 90, p[2] = red ? 200 : 90;  // B, G, R
    }
  return image;
}

// (R, G, B) of a pixel.
using Rgb = std::array<int, 3>;
// Reverses the stored B, G, R order so that expectations read as (R, G, B).
Rgb pixel(const TIEBitmap& image, int x, int y) {
  const std::uint8_t* p = image.Scanline(y) + 3 * x;
  return Rgb{p[2], p[1], p[0]};
}

// Every test starts with the red-eye picture as the host's preview and with the message boxes
// recorded, so a test can compare against `original` and check the notices afterwards.
class RedEyeDialog : public testing::Test {
 protected:
  void SetUp() override {
    host.view.Bitmap = original.copy();
    setMessages(&boxes);
  }
  void TearDown() override { setMessages(nullptr); }

  // Opens the dialog, circles the patch's middle, and lets `drive` work it.
  void run(const std::function<void(TFormRedEye&)>& drive) {
    // removeRedEye opens the dialog; the second callback works the dialog while it is open.
    whileOpen<TFormRedEye>([&] { commands.removeRedEye(); },
                           [&](TFormRedEye& d) {
                             // A fresh dialog has nothing to undo.
                             EXPECT_FALSE(d.TBUndo->isEnabled());
                             // The ellipse (12,7)–(28,23) lies inside the patch (10..29, 5..24),
                             // so the patch's centre (20,15) is inside the selection and its
                             // corner (10,5) is outside it.
                             d.ImageView1->SelectEllipse(12, 7, 28, 23);
                             drive(d);
                           });
  }

  const TIEBitmap original = redEyePicture();
  WindowlessEditHost host;
  // Declared after `host`, so `host` is already built when the commands take it; members are
  // initialised in declaration order.
  TToolDialogCommands commands{host};
  test::ScriptedMessages boxes;
};

TEST_F(RedEyeDialog, ThreeRemovalsUndoneLeaveThePreviewAndItsUndoStoreAlone) {
  run([&](TFormRedEye& d) {
    for (int i = 0; i < 3; ++i) d.TBRemove->trigger();
    EXPECT_TRUE(d.TBUndo->isEnabled());
    // Once darkened, a pupil is no longer red: the later passes keep it.
    EXPECT_EQ(pixel(d.image(), 20, 15), (Rgb{0, 30, 20}));
    // Three undos bring the dialog's picture back to the original and turn Undo off.
    for (int i = 0; i < 3; ++i) d.TBUndo->trigger();
    EXPECT_FALSE(d.TBUndo->isEnabled());
    EXPECT_TRUE(d.image() == original);
    // Exit after everything has been undone: the host's preview is unchanged and its undo store
    // stays empty.
    d.TBExit->trigger();
  });
  EXPECT_TRUE(host.view.Bitmap == original);
  EXPECT_EQ(host.proc.UndoCount(), 0);
}

TEST_F(RedEyeDialog, OneRemovalIsOneEditOfThePreviewThatUndoTakesBack) {
  // Taken before the dialog opens, so the check below shows that the removal counted as a change.
  const unsigned long changes = host.proc.ChangeCount();
  run([&](TFormRedEye& d) {
    d.TBRemove->trigger();
    d.TBExit->trigger();
  });
  const TIEBitmap& preview = host.view.Bitmap;
  // The circle's centre turns from (200,40,40) into (0,30,20).
  EXPECT_EQ(pixel(preview, 20, 15), (Rgb{0, 30, 20}));
  // Red outside the circle and gray everywhere keep their colour.
  EXPECT_EQ(pixel(preview, 10, 5), (Rgb{200, 40, 40}));
  EXPECT_EQ(pixel(preview, 2, 2), (Rgb{90, 90, 90}));
  EXPECT_EQ(host.proc.UndoCount(), 1);
  EXPECT_NE(host.proc.ChangeCount(), changes);

  // A session over the same host reports the change, and one undo restores the original, so the
  // whole dialog arrived as one undo step.
  TEditSession session(host);
  EXPECT_TRUE(session.modified());
  session.undo();
  EXPECT_TRUE(host.view.Bitmap == original);
}

TEST_F(RedEyeDialog, ClosingByTheTitleBarDiscardsTheRemovals) {
  run([&](TFormRedEye& d) {
    d.TBRemove->trigger();
    // reject is the title-bar close path: the removals are discarded and nothing reaches the host.
    d.reject();
  });
  EXPECT_TRUE(host.view.Bitmap == original);
  EXPECT_EQ(host.proc.UndoCount(), 0);
}

TEST_F(RedEyeDialog, KeepsFiveRemovalsToUndo) {
  run([&](TFormRedEye& d) {
    // Without a selection every red pixel is darkened, so each pass changes the picture.
    d.ImageView1->DeSelect();
    d.TBRemove->trigger();
    // Six passes in all; five undos land here and not on the original, so the dialog keeps only
    // the last five passes.
    const TIEBitmap afterFirst = d.image().copy();
    for (int i = 0; i < 5; ++i) d.TBRemove->trigger();
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(d.TBUndo->isEnabled());
      d.TBUndo->trigger();
    }
    EXPECT_FALSE(d.TBUndo->isEnabled());
    EXPECT_TRUE(d.image() == afterFirst);
    // With nothing left to undo, Exit hands nothing over.
    d.TBExit->trigger();
  });
  // The dialog's picture differs from the original, yet the preview stays untouched: what Exit
  // hands over follows the undo steps left, not the picture.
  EXPECT_TRUE(host.view.Bitmap == original);
  EXPECT_EQ(host.proc.UndoCount(), 0);
}

TEST_F(RedEyeDialog, ZoomStepsAndHelpText) {
  run([&](TFormRedEye& d) {
    // Each zoom step is a factor of √2: 100 → 141.42 → 200 with two steps in, then back to 141.42
    // with one step out.
    d.ImageView1->SetZoom(100);
    d.TBZoomIn->trigger();
    d.TBZoomIn->trigger();
    EXPECT_NEAR(d.ImageView1->Zoom(), 200.0, 1e-9);
    d.TBZoomOut->trigger();
    EXPECT_NEAR(d.ImageView1->Zoom(), 100.0 * std::sqrt(2.0), 1e-9);
    d.TBHelp->trigger();
    d.TBExit->trigger();
  });
  // Help shows exactly one notice through the message seam, with the text below.
  ASSERT_EQ(boxes.notices.size(), 1u);
  EXPECT_EQ(boxes.notices[0],
            "Select Red Eye: click and move mouse to select the region.\n"
            "SHIFT key allows selection of multiple regions.\n"
            "Simultaneously pressing ALT causes the selection to maintain its aspect ratio.\n"
            "You can move the selection.\n\n"
            "Press the Remove button after selection is complete.");
}

// With an empty preview, both dialogs open with empty views; Remove on the empty picture changes
// nothing, and the preview stays empty.
TEST(ToolDialogsWithoutImage, OpenWithEmptyViewsAndChangeNothing) {
  WindowlessEditHost host;
  TToolDialogCommands commands{host};
  whileOpen<TFormRedEye>([&] { commands.removeRedEye(); },
                         [](TFormRedEye& d) {
                           EXPECT_TRUE(d.image().empty());
                           d.TBRemove->trigger();
                           d.TBExit->trigger();
                         });
  EXPECT_TRUE(host.view.Bitmap.empty());
  whileOpen<TFormGetRGB>([&] { commands.getRGBChannels(); },
                         [](TFormGetRGB& d) {
                           EXPECT_TRUE(d.ImageViewRed->Bitmap().empty());
                           EXPECT_TRUE(d.ImageViewBlue->Bitmap().empty());
                           d.BitBtnClose->click();
                         });
  EXPECT_TRUE(host.view.Bitmap.empty());
}

// ---- The channel dialog -------------------------------------------------------------------------

// The preview's thumbnail is a file of the test's choosing.
class ChannelHost : public WindowlessEditHost {
 public:
  // Returned for any index; the channel dialog takes the source name and extension shown to the
  // user from it.
  std::string file;
  std::string thumbnailFile(int) const override { return file; }
};

// Every pixel distinct per channel: R = x, G = y, B = 100 + x + y.
TIEBitmap channelPicture() {
  // A 16×12 picture, so R = x stays within 0..15, G = y within 0..11, and B = 100 + x + y is at
  // most 126; every value fits a byte.
  TIEBitmap image(16, 12, ie24RGB);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      std::uint8_t* p = image.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(100 + x + y), p[1] = static_cast<std::uint8_t>(y),
      p[2] = static_cast<std::uint8_t>(x);
    }
  return image;
}

class ChannelDialog : public testing::Test {
 protected:
  void SetUp() override {
    // Clears anything left over from an earlier run that used the same process id, before the
    // folder is made again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    host.view.Bitmap = channelPicture();
    setMessages(&boxes);
    // Stands in for the save-file question: each proposed name is recorded, and the next scripted
    // answer is returned; when none is left, nullopt acts as Cancel.
    commands.setChannelAskName([this](const std::string& name, const TIEBitmap&) -> std::optional<std::string> {
      proposed.push_back(name);
      if (answers.empty()) return std::nullopt;
      std::string answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  void TearDown() override {
    setMessages(nullptr);
    std::filesystem::remove_all(dir);
  }

  // Loads a written file back through the image reader so its pixels can be checked.
  TIEBitmap read(const std::filesystem::path& file) {
    TImageIO io;
    TIEBitmap image;
    io.LoadFromFile(file.string(), image);
    return image;
  }

  // One folder per process: ctest runs the cases of this fixture side by side.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pictaro_test_channels-" + std::to_string(::getpid()));
  ChannelHost host;
  TToolDialogCommands commands{host};
  test::ScriptedMessages boxes;
  // Each name the dialog proposed, in order.
  std::vector<std::string> proposed;
  // Paths to answer with, used from the front.
  std::vector<std::string> answers;
};

TEST_F(ChannelDialog, ViewsHoldTheChannelsAndThePreviewKeepsItsUndoStore) {
  host.file = "/pictures/IMG_0012.tif";
  whileOpen<TFormGetRGB>([&] { commands.getRGBChannels(); },
                         [&](TFormGetRGB& d) {
                           // Only the file name part of the host's thumbnail file is shown.
                           EXPECT_EQ(d.SourceName(), "IMG_0012.tif");
                           // At (5,7): R = 5, G = 7, B = 100 + 5 + 7 = 112. Each channel view
                           // shows its value as gray, the same in all three components.
                           EXPECT_EQ(pixel(d.ImageViewRed->Bitmap(), 5, 7), (Rgb{5, 5, 5}));
                           EXPECT_EQ(pixel(d.ImageViewGreen->Bitmap(), 5, 7), (Rgb{7, 7, 7}));
                           EXPECT_EQ(pixel(d.ImageViewBlue->Bitmap(), 5, 7), (Rgb{112, 112, 112}));
                           // Fitted: the whole picture shows.
                           EXPECT_LE(d.ImageViewRed->Zoom(), d.ImageViewRed->GetIdealZoom() + 1e-9);
                           // A click zooms the red view in; the others follow, and follow its scrolling.
                           d.ImageViewRed->SetZoom(2000);  // large enough to scroll
                           // A press and then a release at the viewport's centre, sent directly as
                           // a click without a real window.
                           QWidget* port = d.ImageViewRed->viewport();
                           const QPointF at(port->width() / 2, port->height() / 2);
                           for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                             QMouseEvent event(type, at, port->mapToGlobal(at), Qt::LeftButton,
                                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                               Qt::NoModifier);
                             QApplication::sendEvent(port, &event);
                           }
                           EXPECT_GT(d.ImageViewRed->Zoom(), 2000);
                           EXPECT_EQ(d.ImageViewGreen->Zoom(), d.ImageViewRed->Zoom());
                           EXPECT_EQ(d.ImageViewBlue->Zoom(), d.ImageViewRed->Zoom());
                           // Scrolling the red view moves the green and blue views to the same
                           // position.
                           d.ImageViewRed->horizontalScrollBar()->setValue(10);
                           EXPECT_EQ(d.ImageViewGreen->horizontalScrollBar()->value(), 10);
                           EXPECT_EQ(d.ImageViewBlue->horizontalScrollBar()->value(), 10);
                           d.BitBtnSaveGreen->click();  // cancelled: nothing written
                           d.BitBtnClose->click();
                         });
  // The proposal is the source name, then "_Green", then the source extension: IMG_0012 + _Green +
  // .tif.
  EXPECT_EQ(proposed, std::vector<std::string>{"IMG_0012_Green.tif"});
  // Compared with a newly built picture: the dialog left the preview as it was.
  EXPECT_TRUE(host.view.Bitmap == channelPicture());
  EXPECT_EQ(host.proc.UndoCount(), 0);
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(ChannelDialog, SaveOneChannelWritesItsGrayPicture) {
  host.file = "/pictures/pic.png";
  // The user's answer replaces the proposed name outright.
  answers = {(dir / "mine.png").string()};
  whileOpen<TFormGetRGB>([&] { commands.getRGBChannels(); },
                         [&](TFormGetRGB& d) {
                           d.BitBtnSaveBlue->click();
                           d.BitBtnClose->click();
                         });
  // The proposal is "pic" + "_Blue" + ".png".
  EXPECT_EQ(proposed, std::vector<std::string>{"pic_Blue.png"});
  const TIEBitmap saved = read(dir / "mine.png");
  ASSERT_EQ(saved.Width(), 16);
  // At (3,4) blue is 100 + 3 + 4 = 107, and the channel is saved as gray.
  EXPECT_EQ(pixel(saved, 3, 4), (Rgb{107, 107, 107}));
}

TEST_F(ChannelDialog, SaveAllWritesThreeFilesInTheSourceFormat) {
  host.file = "/pictures/photo.jpg";
  answers = {(dir / "shots.png").string()};
  whileOpen<TFormGetRGB>([&] { commands.getRGBChannels(); },
                         [&](TFormGetRGB& d) {
                           d.BitBtn1->click();
                           d.BitBtnClose->click();
                         });
  // Save all proposes the source name itself, with no suffix.
  EXPECT_EQ(proposed, std::vector<std::string>{"photo.jpg"});
  // The answered file itself is never written; three names are built from it with the source's
  // extension, as in the second name case.
  EXPECT_FALSE(std::filesystem::exists(dir / "shots.png"));
  for (const char* name : {"shots_Red.jpg", "shots_Green.jpg", "shots_Blue.jpg"}) {
    SCOPED_TRACE(name);
    // Each file's first three bytes are compared, so the check looks at what was written rather
    // than at the names.
    EXPECT_EQ(test::readFile(dir / name).substr(0, 3), std::string("\xFF\xD8\xFF"));
  }
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(ChannelDialog, AFailedWriteEndsInTheErrorBoxAndTheDialogStaysOpen) {
  host.file = "/pictures/photo.png";
  // The "missing" folder does not exist, so the write fails.
  answers = {(dir / "missing" / "shots.png").string()};
  whileOpen<TFormGetRGB>([&] { commands.getRGBChannels(); },
                         [&](TFormGetRGB& d) {
                           d.BitBtn1->click();
                           EXPECT_TRUE(d.isVisible());
                           d.BitBtnClose->click();
                         });
  EXPECT_EQ(boxes.errors.size(), 1u);
  // The failed save does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// ---- German -------------------------------------------------------------------------------------

// The title, labels, buttons and toolbar items of a dialog, in a fixed order.
QStringList textsOf(const QWidget& dialog) {
  // Empty texts are removed before the English and German lists are compared, so blank labels are
  // not counted as untranslated.
  QStringList texts{dialog.windowTitle()};
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  for (const QAction* action : dialog.findChildren<QAction*>()) texts << action->text() << action->toolTip();
  texts.removeAll(QString());
  return texts;
}

TEST(ToolDialogTranslation, TheShippedGermanFileTranslatesEveryText) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  // Each dialog is handed the language changer when it is built.
  TFormRedEye redEye(nullptr, &lang);
  TFormGetRGB channels(nullptr, &lang);
  for (QWidget* dialog : std::initializer_list<QWidget*>{&redEye, &channels}) {
    const QStringList english = textsOf(*dialog);
    lang.TranslateForm(dialog);
    const QStringList german = textsOf(*dialog);
    // Equal sizes are needed for the pair-by-pair comparison; a translation that left a text empty
    // would shift the pairs.
    ASSERT_EQ(english.size(), german.size());
    for (qsizetype i = 0; i < english.size(); ++i)
      EXPECT_NE(english[i], german[i]) << "no German for " << english[i].toStdString();
  }
  EXPECT_EQ(redEye.TBRemove->toolTip(), "Entfernen");

  // The help box: each sentence on its own.
  test::ScriptedMessages boxes;
  setMessages(&boxes);
  // The help text is built sentence by sentence, so a fully loaded file leaves the German first
  // and last sentences and no English sentence such as the SHIFT one.
  redEye.TBHelpClick();
  setMessages(nullptr);
  ASSERT_EQ(boxes.notices.size(), 1u);
  EXPECT_TRUE(boxes.notices[0].startsWith(QString::fromUtf8("Rote Augen auswählen: ")));
  EXPECT_TRUE(boxes.notices[0].endsWith(QString::fromUtf8(".\n\nNach dem Auswählen auf „Entfernen“ klicken.")));
  EXPECT_FALSE(boxes.notices[0].contains("SHIFT key"));
}

}  // namespace
}  // namespace pictaro
