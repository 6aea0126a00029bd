// The settings dialog driven through its controls offscreen: it opens with the record's values
// and the preview's current size, OK writes every field back as typed (no value checked),
// Cancel writes nothing, and the German file translates every text it shows. Also what the main
// window must redo after OK. Help opens the dialog's own page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <limits>

#include "settings/FormSettings.h"
#include "settings/SettingsChanges.h"
#include "shell/HelpLauncher.h"
#include "shell/LangChanger.h"

namespace pictaro {
namespace {

// A record in which every field the dialog shows differs from its default.
Settings unusual() {
  Settings s;
  s.FolderStart = "/photos/2024 summer";
  s.PreviewDef = true;
  s.PreviewWidth = 321;
  s.PreviewHeight = 234;
  s.ZoomFit = false;
  s.ThumbWidth = 140;
  s.ThumbHeight = 90;
  s.ShowIN = false;
  s.ShowFN = false;
  s.Incr = 5;
  s.Decr = 7;
  s.CropWidth = 1600;
  s.CropHeight = 1200;
  s.CropStep = 4;
  s.CropPersist = true;
  s.CropGrid = 3;
  s.AdjustOrientation = false;
  s.MoveToTrash = false;
  return s;
}

struct SpinField {
  const char* name;
  int Settings::*field;
};
const SpinField kSpinFields[] = {
    {"EditWidth1", &Settings::PreviewWidth}, {"EditHeight1", &Settings::PreviewHeight},
    {"EditWidth3", &Settings::ThumbWidth},   {"EditHeight3", &Settings::ThumbHeight},
    {"EditIncr", &Settings::Incr},           {"EditDecr", &Settings::Decr},
    {"EditCropWidth", &Settings::CropWidth}, {"EditCropHeight", &Settings::CropHeight},
    {"EditCropStep", &Settings::CropStep},   {"EditCropGrid", &Settings::CropGrid},
};

struct CheckField {
  const char* name;
  bool Settings::*field;
};
const CheckField kCheckFields[] = {
    {"BoxPreviewDef", &Settings::PreviewDef},   {"BoxZoomFit", &Settings::ZoomFit},
    {"BoxShowIN", &Settings::ShowIN},           {"BoxShowFN", &Settings::ShowFN},
    {"BoxCropPersist", &Settings::CropPersist}, {"BoxAdjustOrientation", &Settings::AdjustOrientation},
    {"BoxMoveToTrash", &Settings::MoveToTrash},
};

template <class T>
T* control(QWidget& dialog, const char* name) {
  T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Types `text` into a field as a person would: select all, type, no focus change afterwards.
void typeInto(QWidget* field, const QString& text) {
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

// Runs the whole dialog command with `act` carried out on the open dialog.
bool runWith(Settings& settings, QSize current, const std::function<void(TFormSettings&)>& act) {
  TLangChanger lang;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
  return TFormSettings::runSettings(nullptr, lang, QString(), settings, current);
}

TEST(FormSettings, OpensWithEveryValueAndThePreviewsCurrentSize) {
  Settings settings = unusual();
  const Settings before = settings;
  const bool ok = runWith(settings, QSize(417, 263), [&](TFormSettings& d) {
    EXPECT_EQ(d.windowTitle(), "Settings");
    EXPECT_GE(d.width(), 488);
    EXPECT_GE(d.height(), 439);
    EXPECT_EQ(d.DirectoryEdit1->text(), "/photos/2024 summer");
    for (const SpinField& f : kSpinFields) EXPECT_EQ(control<QSpinBox>(d, f.name)->value(), before.*f.field) << f.name;
    for (const CheckField& f : kCheckFields)
      EXPECT_EQ(control<QCheckBox>(d, f.name)->isChecked(), before.*f.field) << f.name;
    // "Current" is the preview as it is now, which need not be the default size.
    EXPECT_EQ(d.EditWidth2->value(), 417);
    EXPECT_EQ(d.EditHeight2->value(), 263);
    for (QSpinBox* current : {d.EditWidth2, d.EditHeight2}) {
      EXPECT_FALSE(current->isEnabled());
      EXPECT_TRUE(current->isReadOnly());
    }
    // No limits: any int goes in, a negative one included.
    EXPECT_EQ(d.EditWidth1->minimum(), std::numeric_limits<int>::min());
    EXPECT_EQ(d.EditWidth1->maximum(), std::numeric_limits<int>::max());
    d.ButtonCancel->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(settings, before);
}

TEST(FormSettings, OkWritesEveryFieldAsTyped) {
  Settings settings;  // the defaults, so that every field below changes its setting
  Settings expected = unusual();
  // No value is checked: a folder that does not exist, zero and negative sizes, a huge step.
  expected.FolderStart = "/no/such folder/ä";
  expected.ThumbWidth = -40;
  expected.ThumbHeight = 0;
  expected.CropStep = 2000000000;
  const bool ok = runWith(settings, QSize(300, 300), [&](TFormSettings& d) {
    d.DirectoryEdit1->setText(QString::fromUtf8("/no/such folder/ä"));
    for (const SpinField& f : kSpinFields) typeInto(control<QSpinBox>(d, f.name), QString::number(expected.*f.field));
    for (const CheckField& f : kCheckFields) {
      QCheckBox* box = control<QCheckBox>(d, f.name);
      if (box->isChecked() != expected.*f.field) box->click();
    }
    // The last number is still being typed when OK is pressed by Enter.
    QTest::keyClick(d.EditCropGrid, Qt::Key_Return);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(settings.FolderStart, expected.FolderStart);
  for (const SpinField& f : kSpinFields) EXPECT_EQ(settings.*f.field, expected.*f.field) << f.name;
  for (const CheckField& f : kCheckFields) EXPECT_EQ(settings.*f.field, expected.*f.field) << f.name;
  EXPECT_EQ(settings, expected);  // and nothing else changed
}

TEST(FormSettings, CancelWritesNothingAfterEdits) {
  Settings settings = unusual();
  const Settings before = settings;
  const bool ok = runWith(settings, QSize(300, 300), [&](TFormSettings& d) {
    d.DirectoryEdit1->setText(QStringLiteral("/elsewhere"));
    typeInto(d.EditWidth3, QStringLiteral("333"));
    d.BoxShowFN->click();
    d.BoxMoveToTrash->click();
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(settings, before);
}

TEST(FormSettings, GermanTranslatesEveryText) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  Settings settings;
  TFormSettings dialog(nullptr, settings, &lang);
  std::vector<std::pair<QWidget*, QString>> english;
  const auto textOf = [](QWidget* w) -> QString {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
  };
  for (QWidget* w : dialog.findChildren<QWidget*>())
    if (!textOf(w).isEmpty()) english.emplace_back(w, textOf(w));
  lang.TranslateForm(&dialog);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Einstellungen"));
  // Texts that read the same in both languages.
  const QStringList same = {"OK", "X", "..."};
  for (const auto& [widget, text] : english) {
    if (same.contains(text)) continue;
    EXPECT_NE(textOf(widget), text) << widget->objectName().toStdString();
  }
  EXPECT_NE(dialog.EditCropHeight->toolTip(), "Height");
  EXPECT_NE(dialog.ButtonBrowse->toolTip(), "Choose the folder:");
}

TEST(FormSettings, HelpOpensTheSettingsPageAndKeepsTheDialog) {
  std::vector<QString> asked;
  const HelpHooks previous = setHelpHooks({[&](const QUrl& url) {
                                             asked.push_back(url.toLocalFile());
                                             return true;
                                           },
                                           [&](QWidget*, const QString& message) { asked.push_back(message); }});
  Settings settings;
  TFormSettings dialog(nullptr, settings);
  dialog.show();
  dialog.ButtonHelp->click();
  setHelpHooks(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].endsWith("/help/settings.htm")) << asked[0].toStdString();
  EXPECT_TRUE(QFileInfo(asked[0]).isFile());
  EXPECT_TRUE(dialog.isVisible());
}

TEST(SettingsChanges, RefillAndStartFolderOnlyWhenTheirSettingsChange) {
  struct Case {
    const char* what;
    std::function<void(Settings&)> change;
    SettingsChanges expected;
  };
  const Case cases[] = {
      {"nothing", [](Settings&) {}, {false, false}},
      {"thumbnail and preview sizes", [](Settings& s) { s.ThumbWidth = 50, s.PreviewDef = true; }, {false, false}},
      {"image number", [](Settings& s) { s.ShowIN = false; }, {true, false}},
      {"file name", [](Settings& s) { s.ShowFN = false; }, {true, false}},
      {"start folder", [](Settings& s) { s.FolderStart = "/pictures"; }, {false, true}},
      {"both", [](Settings& s) { s.ShowFN = false, s.FolderStart = "/x"; }, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings before;
    before.FolderStart = "/home";
    Settings after = before;
    c.change(after);
    EXPECT_EQ(settingsChanges(before, after), c.expected);
  }
}

}  // namespace
}  // namespace pictaro
