#include "app/FormBrowse.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "browse/FolderScan.h"
#include "browse/FormFullScr.h"
#include "browse/GridLayout.h"
#include "browse/SortFileList.h"
#include "browse/StatusTexts.h"
#include "browse/Zoom.h"
#include "browse/ZoomLevel.h"
#include "imaging/ProgramFormats.h"
#include "imaging/ops/Geometry.h"
#include "imaging/ops/Tone.h"
#include "shell/DataFiles.h"
#include "shell/HelpLauncher.h"
#include "shell/Icons.h"
#include "shell/Messages.h"
#include "shell/Version.h"
#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"
#include "widgets/ImageView.h"
#include "widgets/ThreadPriority.h"
#include "widgets/ThumbGrid.h"
#include "widgets/ViewReduce.h"

namespace pictaro {

namespace {

constexpr int kMinPanelWidth = 160;
constexpr int kMinTabsHeight = 80;
constexpr int kSplitterMinimum = 3;

// File names are bytes on this platform; the engine takes them as 8-bit strings.
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

const char* const kSortItems[2][4] = {{"ItemFName", "ItemFType", "ItemFDate", "ItemFSize"},
                                      {"TBFName", "TBFType", "TBFDate", "TBFSize"}};
const char* const kSizeItems[3] = {"TBSizeSmall", "TBSizeMedium", "TBSizeLarge"};

// The settings store reports a failed save through this; the text is translated on its way.
class SettingsBoxes : public SettingsMessages {
 public:
  SettingsBoxes(QWidget* parent, const TLangChanger& lang) : m_parent(parent), m_lang(lang) {}
  void showMessage(const std::string& englishText) override {
    messages().error(m_parent, m_lang.TranslateMessage(QString::fromStdString(englishText)));
  }

 private:
  QWidget* m_parent;
  const TLangChanger& m_lang;
};

}  // namespace

// ---- construction -----------------------------------------------------------------------------

TFormBrowse::TFormBrowse(const EnvLookup& env, QWidget* parent) : QMainWindow(parent), m_env(env) {
  // 1. The window and its components. The folder list may report a change while it is being
  // built; the folder change ignores it, as FileList does not exist yet.
  buildLayout();
  buildCommands();

  // 2.–3. The version text and the application title.
  VersionText = GetFileVersionInfoMy();
  const QString title = QStringLiteral("Pictaro ") + VersionText;
  QGuiApplication::setApplicationDisplayName(title);

  // 4. GIF and TIFF-LZW read and write are built into the codecs. 5. Camera raw out, plug-ins in.
  IEProgramFormatsStartup();

  // 6.
  FastBrightness = 0.0f;
  FastContrast = 0.0f;
  FastEditPending = false;

  // 7. Settings, then the language file, so that messages are translated from the start.
  LoadSettings(Settings, LanguageFile, m_env);
  LangChanger1.SetLangFile(languageFilePath(QString::fromStdString(LanguageFile)));

  // 8.
  setWindowTitle(title);

  // 9.
  FileList = std::make_unique<std::vector<std::string>>();
  FavoritesList.clear();

  // 10.
  PageControl1->setCurrentIndex(0);
  SortMode = 1;
  SortDescending = false;

  // 11.
  DisableCommands();

  // 12.
  PrintBitmap = std::make_unique<TIEBitmap>();

  setModalClosedHook([this] {
    if (m_closing) return;
    if (m_settling)
      m_activationPending = true;
    else
      FormActivate();
  });
}

TFormBrowse::~TFormBrowse() {
  setModalClosedHook({});
  ImageProc1.AttachedView = nullptr;
  // Destroy: the lists and the print bitmap go with the window.
  FavoritesList.clear();
  FileList.reset();
  PrintBitmap.reset();
}

void TFormBrowse::buildLayout() {
  setObjectName(QStringLiteral("FormBrowse"));
  setWindowTitle(QStringLiteral("Browse"));

  TBToolbar2 = new QMenuBar(this);
  TBToolbar2->setObjectName(QStringLiteral("TBToolbar2"));
  setMenuBar(TBToolbar2);

  TBToolbar1 = new QToolBar(QStringLiteral("Main Toolbar"), this);
  TBToolbar1->setObjectName(QStringLiteral("TBToolbar1"));
  TBToolbar1->setAllowedAreas(Qt::AllToolBarAreas);
  TBToolbar1->setMovable(true);
  TBToolbar1->setFloatable(false);
  TBToolbar1->setIconSize(QSize(32, 32));
  TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  addToolBar(Qt::TopToolBarArea, TBToolbar1);

  // The left pane: tabs above, the preview below.
  Panel1 = new QWidget;
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);

  PageControl1 = new QTabWidget;
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setUsesScrollButtons(false);

  auto* folders = new QWidget;
  folders->setObjectName(QStringLiteral("TabSheetFolders"));
  auto* foldersLayout = new QVBoxLayout(folders);
  foldersLayout->setContentsMargins(2, 2, 2, 2);
  foldersLayout->setSpacing(2);
  JvDriveCombo1 = new TDriveCombo;
  JvDriveCombo1->setObjectName(QStringLiteral("JvDriveCombo1"));
  DirectoryTreeView1 = new TDirectoryTreeView;
  DirectoryTreeView1->setObjectName(QStringLiteral("DirectoryTreeView1"));
  DirectoryTreeView1->SetDriveCombo(JvDriveCombo1);
  foldersLayout->addWidget(JvDriveCombo1);
  foldersLayout->addWidget(DirectoryTreeView1, 1);
  PageControl1->addTab(folders, QStringLiteral("Folders"));

  auto* favourites = new QWidget;
  favourites->setObjectName(QStringLiteral("TabSheetFavorites"));
  auto* favouritesLayout = new QVBoxLayout(favourites);
  BitBtnOpen = new QPushButton(commandIcon(QStringLiteral("document-open")), QStringLiteral("  Open"));
  BitBtnOpen->setObjectName(QStringLiteral("BitBtnOpen"));
  BtnSave = new QPushButton(commandIcon(QStringLiteral("document-save")), QStringLiteral("  Save"));
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  // Opening and saving favourites lists comes with the file commands.
  BitBtnOpen->setEnabled(false);
  BtnSave->setEnabled(false);
  favouritesLayout->addWidget(BitBtnOpen);
  favouritesLayout->addWidget(BtnSave);
  favouritesLayout->addStretch(1);
  PageControl1->addTab(favourites, QStringLiteral("Favorites"));

  ImageView1 = new TImageView;
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  ImageView1->SetBackground(palette().color(QPalette::Dark));
  ImageView1->SetMouseZoom(true);
  ImageView1->SetSelectionMode(TImageView::smRectangle);
  ImageView1->setMinimumHeight(kSplitterMinimum);

  SpeedButton1 = new QToolButton(ImageView1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setGeometry(0, 0, 23, 22);
  SpeedButton1->setIcon(commandIcon(QStringLiteral("zoom-fit-best")));
  SpeedButton1->setToolTip(QStringLiteral("Default size of Preview"));
  SpeedButton1->setAutoRaise(false);
  SpeedButton1->raise();

  Splitter1 = new QSplitter(Qt::Vertical);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setHandleWidth(4);
  Splitter1->addWidget(PageControl1);
  Splitter1->addWidget(ImageView1);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  PageControl1->setMinimumHeight(kSplitterMinimum);
  panelLayout->addWidget(Splitter1);

  ThumbGrid1 = new TThumbGrid;
  ThumbGrid1->setObjectName(QStringLiteral("ThumbGrid1"));
  ThumbGrid1->SetRemoveCorrupted(true);
  ThumbGrid1->SetEnableAlphaChannel(false);
  ThumbGrid1->SetGridWidth(6);
  ThumbGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

  Splitter2 = new QSplitter(Qt::Horizontal);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  Splitter2->setChildrenCollapsible(false);
  Splitter2->setHandleWidth(4);
  Splitter2->addWidget(Panel1);
  Splitter2->addWidget(ThumbGrid1);
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);
  Panel1->setMinimumWidth(kSplitterMinimum);
  ThumbGrid1->setMinimumWidth(kSplitterMinimum);
  setCentralWidget(Splitter2);

  StatusBar1 = new QStatusBar;
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  const int widths[3] = {90, 150, 50};
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QLabel;
    panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    if (i < 2)
      panel->setFixedWidth(widths[i]);
    else
      panel->setMinimumWidth(widths[i]);
    StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
    StatusPanels[i] = panel;
  }
  StatusBar1->setSizeGripEnabled(true);
  setStatusBar(StatusBar1);
  const StatusBarTexts initial = initialStatusTexts();
  setStatusTexts(QString::fromStdString(initial.zoom), QString::fromStdString(initial.selection),
                 QString::fromStdString(initial.image));

  ImageProc1.AttachedView = ImageView1;
  ImageProc1.UndoLimit = 1;
  ImageProc1.AutoUndo = true;
  ImageProc1.OnProgress = [](TImageProc&, int) {};  // no progress of an edit is shown

  connect(DirectoryTreeView1, &TDirectoryTreeView::Change, this, [this] { DirectoryTreeView1Change(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (FileList) PageControl1Change();
  });
  connect(Splitter2, &QSplitter::splitterMoved, this, &TFormBrowse::Splitter2Moved);
  connect(ThumbGrid1, &TThumbGrid::ImageSelect, this, &TFormBrowse::ThumbGrid1ImageSelect);
  connect(ThumbGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { TBPopupMenu1->popup(ThumbGrid1->mapToGlobal(pos)); });
  connect(ImageView1, &TImageView::SelectionChanged, this, &TFormBrowse::ImageView1SelectionChange);
  connect(ImageView1, &TImageView::ZoomIn, this, &TFormBrowse::ImageView1ZoomIn);
  connect(ImageView1, &TImageView::ZoomOut, this, &TFormBrowse::ImageView1ZoomOut);
  connect(SpeedButton1, &QToolButton::clicked, this, &TFormBrowse::SpeedButton1Click);

  // Opens maximised; the size below is what it has without a window manager to maximise it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
  JvDriveCombo1->setFocus();
}

QMenu* TFormBrowse::menuAt(const std::string_view& path) {
  const QString key = QString::fromUtf8(path.data(), static_cast<int>(path.size()));
  if (QMenu* existing = m_menus.value(key)) return existing;
  const int slash = key.lastIndexOf(QLatin1Char('/'));
  const QString title = key.mid(slash + 1);
  QMenu* parentMenu = slash < 0 ? nullptr : menuAt(key.left(slash).toStdString());
  auto* m = new QMenu(title, this);
  m->setObjectName(QStringLiteral("Menu") + QString(title).remove(QRegularExpression(QStringLiteral("[^A-Za-z]"))));
  if (parentMenu)
    parentMenu->addMenu(m);
  else
    m_menuBarItems.insert(title, TBToolbar2->addMenu(m));
  // Submenus of the "Edit" and "View" menus carry the picture of what they hold.
  static const QHash<QString, QString> icons = {
      {QStringLiteral("Edit/Rotate"), QStringLiteral("object-rotate-left")},
      {QStringLiteral("Edit/Flip"), QStringLiteral("object-flip-horizontal")},
      {QStringLiteral("Edit/Color Adjust"), QStringLiteral("pictaro-color-adjust")},
      {QStringLiteral("Edit/Color Mode"), QStringLiteral("pictaro-color-mode")},
      {QStringLiteral("Edit/Effects"), QStringLiteral("pictaro-effects")},
      {QStringLiteral("View/Zoom, %"), QStringLiteral("zoom-original")}};
  if (icons.contains(key)) m->setIcon(commandIcon(icons.value(key)));
  m_menus.insert(key, m);
  return m;
}

void TFormBrowse::buildCommands() {
  // The menu bar's menus, in their order; the objects carry the menu items' names.
  const std::pair<const char*, const char*> bar[] = {
      {"File", "TBFile"}, {"Edit", "TBEdit"}, {"Thumbnails", "TBThumbnails"}, {"View", "TBView"}};
  for (const auto& [title, name] : bar) {
    QMenu* m = menuAt(title);
    m->setObjectName(QString::fromLatin1(name));
    QAction* item = m_menuBarItems.value(QString::fromLatin1(title));
    item->setObjectName(QString::fromLatin1(name));
    m_menuBarItems.insert(QString::fromLatin1(name), item);
    m_menus.insert(QString::fromLatin1(name), m);
  }
  connect(menu(QStringLiteral("TBFile")), &QMenu::aboutToShow, this, &TFormBrowse::TBFilePopup);
  connect(menu(QStringLiteral("TBEdit")), &QMenu::aboutToShow, this, &TFormBrowse::TBEditPopup);

  auto* sorting = new QMenu(QStringLiteral("Sorting"), this);
  sorting->setObjectName(QStringLiteral("ItemSortMenu"));
  m_menus.insert(QStringLiteral("Sorting"), sorting);

  TBPopupMenu1 = new QMenu(this);
  TBPopupMenu1->setObjectName(QStringLiteral("TBPopupMenu1"));

  for (const TCommandItem& item : commandItems()) {
    const QString name = QString::fromUtf8(item.name.data(), static_cast<int>(item.name.size()));
    auto* a = new QAction(QString::fromUtf8(item.caption.data(), static_cast<int>(item.caption.size())), this);
    a->setObjectName(name);
    if (!item.hint.empty()) {
      const QString hint = QString::fromUtf8(item.hint.data(), static_cast<int>(item.hint.size()));
      // Hints show as tool tips; in the status bar they would cover the three panels.
      a->setToolTip(hint);
    }
    if (!item.icon.empty())
      a->setIcon(commandIcon(QString::fromUtf8(item.icon.data(), static_cast<int>(item.icon.size()))));
    if (item.kind != TItemKind::Plain) a->setCheckable(true);
    a->setChecked(item.checked);
    if (!item.shortcut.empty())
      a->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut.data(), static_cast<int>(item.shortcut.size()))));
    a->setEnabled(commandAvailable(item.command));
    m_actions.insert(name, a);

    QWidget* container = nullptr;
    switch (item.place) {
      case TItemPlace::Toolbar:
        container = item.menu.empty() ? static_cast<QWidget*>(TBToolbar1) : menuAt(item.menu);
        break;
      case TItemPlace::MenuBar:
        container = item.menu.empty() ? static_cast<QWidget*>(TBToolbar2) : menuAt(item.menu);
        break;
      case TItemPlace::Popup: container = TBPopupMenu1; break;
    }
    if (item.separatorBefore) {
      if (auto* tb = qobject_cast<QToolBar*>(container))
        tb->addSeparator();
      else if (auto* m = qobject_cast<QMenu*>(container))
        m->addSeparator();
    }
    container->addAction(a);

    // The drop-downs: the toolbar's "Sorting" and "Edit", and the context menu's "Edit Image",
    // which shows the menu bar's "Edit" menu.
    if (name == QLatin1String("ItemSort")) a->setMenu(sorting);
    if (name == QLatin1String("ItemEdit") || name == QLatin1String("PopEdit"))
      a->setMenu(menu(QStringLiteral("TBEdit")));
    if (auto* tb = qobject_cast<QToolBar*>(container); tb && a->menu()) {
      if (auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(a)))
        button->setPopupMode(QToolButton::InstantPopup);
    }

    connect(a, &QAction::triggered, this, [this, &item, a] { runCommand(item, a); });
  }
  // Undo starts disabled; opening "Edit" decides from then on. Save: opening "File" decides.
  action(QStringLiteral("TBUndo"))->setEnabled(false);
  action(QStringLiteral("TBSave"))->setEnabled(false);
}

QAction* TFormBrowse::action(const QString& name) const { return m_actions.value(name); }

QMenu* TFormBrowse::menu(const QString& name) const { return m_menus.value(name); }

QAction* TFormBrowse::menuBarItem(const QString& name) const { return m_menuBarItems.value(name); }

void TFormBrowse::runCommand(const TCommandItem& item, QAction* sender) {
  try {
    switch (item.command) {
      case TCommand::SortName: ItemFNameClick(); break;
      case TCommand::SortType: ItemFTypeClick(); break;
      case TCommand::SortDate: ItemFDateClick(); break;
      case TCommand::SortSize: ItemFSizeClick(); break;
      case TCommand::Descend: ItemDescendClick(); break;
      case TCommand::SizeSmall: TBSizeSmallClick(); break;
      case TCommand::SizeMedium: TBSizeMediumClick(); break;
      case TCommand::SizeLarge: TBSizeLargeClick(); break;
      case TCommand::Refresh:
        // F5 belongs to the "Thumbnails" menu and goes quiet with it.
        if (menuBarItem(QStringLiteral("TBThumbnails"))->isEnabled()) TBRefreshClick();
        break;
      case TCommand::ZoomIn: ItemZoomInClick(); break;
      case TCommand::ZoomOut: ItemZoomOutClick(); break;
      case TCommand::FixedZoom: TBZoomClick(sender); break;
      case TCommand::CustomZoom: TBCustomZoomClick(); break;
      case TCommand::FullScreen: ItemFullScrClick(); break;
      case TCommand::SelectAll: PopSelectAllClick(); break;
      case TCommand::Save: TBSaveClick(); break;
      case TCommand::Undo: TBUndoClick(); break;
      case TCommand::Help: ItemHelpClick(); break;
      case TCommand::Exit: ItemExitClick(); break;
      default: break;
    }
  } catch (const std::exception& e) {
    messages().error(this, QString::fromStdString(e.what()));
  }
}

// ---- life of the window -----------------------------------------------------------------------

void TFormBrowse::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (m_shown) return;
  m_shown = true;
  // The first activation, once the window has its size.
  QMetaObject::invokeMethod(this, &TFormBrowse::FormActivate, Qt::QueuedConnection);
}

void TFormBrowse::FormActivate() {
  // 1.
  setPanelWidth(static_cast<int>(width() * 0.4));
  // 2.
  ImageIO1.Params.EnableAdjustOrientation = Settings.AdjustOrientation;
  ThumbGrid1->SetEnableAdjustOrientation(Settings.AdjustOrientation);
  // 3.
  if (Settings.PreviewDef) {
    setPanelWidth(Settings.PreviewWidth);
    setPreviewHeight(Settings.PreviewHeight);
  }
  // 4.–5.
  applyThumbnailSize();
  checkSizeItem(Settings.ThumbSize);
  // 6.
  const QString start = fromPath(Settings.FolderStart);
  if (!start.isEmpty() && QFileInfo(start).isDir()) openFolder(start);
}

void TFormBrowse::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (panelWidth() < kMinPanelWidth) setPanelWidth(kMinPanelWidth);
  if (Panel1->height() - previewHeight() < kMinTabsHeight) setPreviewHeight(Panel1->height() - kMinTabsHeight);
  UpdateGridColumns();
}

void TFormBrowse::Splitter2Moved() { UpdateGridColumns(); }

int TFormBrowse::panelWidth() const { return Panel1->width(); }

void TFormBrowse::setPanelWidth(int width) {
  const QList<int> sizes = Splitter2->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  width = std::max(width, kSplitterMinimum);
  if (total <= 0) {
    Panel1->resize(width, Panel1->height());
    return;
  }
  Splitter2->setSizes({width, std::max(total - width, kSplitterMinimum)});
}

int TFormBrowse::previewHeight() const { return ImageView1->height(); }

void TFormBrowse::setPreviewHeight(int height) {
  const QList<int> sizes = Splitter1->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  height = std::max(height, kSplitterMinimum);
  if (total <= 0) {
    ImageView1->resize(ImageView1->width(), height);
    return;
  }
  Splitter1->setSizes({std::max(total - height, kSplitterMinimum), height});
}

void TFormBrowse::ItemExitClick() {
  settleUnsavedChanges(TUnsavedContext::Exit);
  close();
}

void TFormBrowse::closeEvent(QCloseEvent* event) {
  // Every way of closing saves the settings; only Exit asks about unsaved changes.
  m_closing = true;
  SettingsBoxes boxes(this, LangChanger1);
  SaveSettings(Settings, LanguageFile, boxes, m_env);
  SelectionSnapshot.clear();
  event->accept();
}

// ---- unsaved changes --------------------------------------------------------------------------

QString TFormBrowse::translate(const QString& english) const { return LangChanger1.TranslateMessage(english); }

std::string TFormBrowse::previewFileName() const { return ImageIO1.Params.FileName; }

void TFormBrowse::settleUnsavedChanges(TUnsavedContext context) {
  const bool fastEditPending = FastEditPending;
  const bool canUndo = ImageProc1.CanUndo();
  const TUnsavedPrompt prompt = unsavedPrompt(fastEditPending, canUndo);
  if (prompt == TUnsavedPrompt::None) return;

  // The group to save is the one the edits were shown for: the snapshot of the last selection,
  // or at Exit the thumbnails selected now. Taken before the box, which may change the grid.
  std::vector<int> group = SelectionSnapshot;
  if (context == TUnsavedContext::Exit) {
    group.clear();
    for (int i = 0; i < ThumbGrid1->GetMultiSelectedImagesCount(); ++i)
      group.push_back(ThumbGrid1->GetMultiSelectedImages(i));
  }
  const std::string text = unsavedPromptText(
      context, prompt, fromPath(previewFileName()).toStdString(),
      [this](const std::string& english) { return translate(QString::fromStdString(english)).toStdString(); });
  // While the question is open the window must not move to another folder: the answer acts on
  // the files shown now. Activation waits until the answer has been carried out.
  m_settling = true;
  const bool yes = messages().confirm(this, QString::fromStdString(text));
  const TUnsavedDecision decision = pictaro::settleUnsavedChanges(
      context, fastEditPending, canUndo, Settings.CropPersist, yes ? TAnswer::Yes : TAnswer::No);
  try {
    if (decision.saveFastEdits) SavePendingFastEdits(group);
    if (decision.saveImage) TBSaveClick();
  } catch (const std::exception& e) {
    messages().error(this, QString::fromStdString(e.what()));
  }
  if (decision.resetFastEdits) {
    FastBrightness = 0.0f;
    FastContrast = 0.0f;
    FastEditPending = false;
  }
  if (decision.clearUndo) ImageProc1.ClearAllUndo();
  if (decision.removeSelection) ImageView1->DeSelect();
  m_settling = false;
  if (m_activationPending) {
    m_activationPending = false;
    FormActivate();
  }
}

void TFormBrowse::SavePendingFastEdits(const std::vector<int>& indices) {
  // Every file of the list gets the frame shown when the save began: the same rectangle, moved
  // inside a smaller image, never the size the previous file was cut to.
  dropPreviewLoad();  // the preview is used for the files of the list now
  const bool framed = ImageView1->Selected();
  const int frameX = ImageView1->GetSelX1();
  const int frameY = ImageView1->GetSelY1();
  const int frameW = ImageView1->GetSelX2() - frameX + 1;
  const int frameH = ImageView1->GetSelY2() - frameY + 1;

  for (const int index : indices) {
    const QString path = ThumbGrid1->GetImageFileName(index);
    if (path.isEmpty()) continue;
    TIEBitmap& bitmap = *ImageView1->IEBitmap();
    ImageIO1.LoadFromFile(toPath(path), bitmap);
    ImageView1->Update();
    if (framed) {
      const int x1 = std::max(0, std::min(frameX, bitmap.Width() - frameW));
      const int y1 = std::max(0, std::min(frameY, bitmap.Height() - frameH));
      ImageView1->Select(x1, y1, x1 + frameW, y1 + frameH);
    } else {
      ImageView1->DeSelect();
    }
    AdjustBrightnessContrastSaturation(ImageProc1, static_cast<int>(std::trunc(FastBrightness)),
                                       static_cast<int>(std::trunc(FastContrast)), 0);
    if (framed) CropSel(ImageProc1);
    ImageIO1.Params.UpdateEXIFThumbnail = true;
    ImageIO1.SaveToFile(toPath(path), *ImageView1->IEBitmap());
    ThumbGrid1->ReloadImage(index);
  }
}

// ---- folder change, sort and grid fill ---------------------------------------------------------

void TFormBrowse::openFolder(const QString& path) { DirectoryTreeView1->SetDirectory(path); }

void TFormBrowse::DirectoryTreeView1Change() {
  if (!FileList) return;
  // The preview and the grid are about to be replaced: changes shown there are settled first,
  // while the snapshot still names the files they belong to.
  settleUnsavedChanges(TUnsavedContext::Selection);

  const std::string folder = normaliseFolder(toPath(DirectoryTreeView1->Directory()));
  FileList->clear();
  ThumbGrid1->Clear();
  dropPreviewLoad();
  ImageView1->Clear();
  setStatusTexts({}, {}, {});
  if (folder.empty()) return;

  *FileList = scanFolder(folder);
  if (!FileList->empty()) {
    SortFileList();
    ThumbGrid1->SetItemIndex(0);
    ThumbGrid1ImageSelect(0);
  }
  if (ThumbGrid1->GetMultiSelectedImagesCount() == 0)
    DisableCommands();
  else
    EnableCommands();
}

bool TFormBrowse::favoritesTabActive() const { return PageControl1->currentIndex() == 1; }

const std::vector<std::string>& TFormBrowse::activeList() const {
  return favoritesTabActive() ? FavoritesList : *FileList;
}

std::vector<std::string>& TFormBrowse::activeList() { return favoritesTabActive() ? FavoritesList : *FileList; }

void TFormBrowse::SortFileList() {
  for (int mode = 1; mode <= 4; ++mode)
    if (action(QString::fromLatin1(kSortItems[0][mode - 1]))->isChecked()) SortMode = mode;
  pictaro::SortFileList(activeList(), SortMode, SortDescending);
  PageControl1Change();
}

void TFormBrowse::PageControl1Change() {
  const bool favourites = favoritesTabActive();
  action(QStringLiteral("ItemFavorites"))
      ->setToolTip(translate(favourites ? QStringLiteral("Removes the selected file(s) from your Favorites list")
                                        : QStringLiteral("Add the selected file(s) to your current Favorites list")));
  fillGrid(activeList());
}

void TFormBrowse::fillGrid(const std::vector<std::string>& list) {
  settleUnsavedChanges(TUnsavedContext::Selection);
  ThumbGrid1->Clear();
  dropPreviewLoad();
  ImageView1->Clear();
  ThumbGrid1->SetImageCacheSize(static_cast<int>(list.size()));
  const std::vector<ThumbnailEntry> entries = gridEntries(list, Settings.ShowIN, Settings.ShowFN);
  for (const ThumbnailEntry& entry : entries) {
    const int index = ThumbGrid1->AppendImage(fromPath(entry.path));
    if (!entry.topText.empty()) ThumbGrid1->SetImageTopText(index, QString::fromStdString(entry.topText));
    if (!entry.bottomText.empty()) ThumbGrid1->SetImageBottomText(index, fromPath(entry.bottomText));
  }
  ThumbGrid1->SetItemIndex(0);
  ThumbGrid1->viewport()->update();
}

void TFormBrowse::EnableCommands() {
  for (const std::string_view name : imageCommandItems()) {
    const TCommandItem* item = findCommandItem(name);
    action(QString::fromUtf8(name.data(), static_cast<int>(name.size())))->setEnabled(commandAvailable(item->command));
  }
  for (const std::string_view name : imageCommandMenus())
    menuBarItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())))->setEnabled(true);
}

void TFormBrowse::DisableCommands() {
  for (const std::string_view name : imageCommandItems())
    action(QString::fromUtf8(name.data(), static_cast<int>(name.size())))->setEnabled(false);
  for (const std::string_view name : imageCommandMenus())
    menuBarItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())))->setEnabled(false);
}

void TFormBrowse::checkSortItems(int mode) {
  for (const auto& items : kSortItems)
    for (int m = 1; m <= 4; ++m) action(QString::fromLatin1(items[m - 1]))->setChecked(m == mode);
}

void TFormBrowse::sortCommand(int mode) {
  // The click has already toggled the item; the marks are put back from the state either way.
  checkSortItems(mode);
  if (mode != SortMode) SortFileList();
}

void TFormBrowse::ItemFNameClick() { sortCommand(kSortByName); }
void TFormBrowse::ItemFTypeClick() { sortCommand(kSortByType); }
void TFormBrowse::ItemFDateClick() { sortCommand(kSortByDate); }
void TFormBrowse::ItemFSizeClick() { sortCommand(kSortBySize); }

void TFormBrowse::ItemDescendClick() {
  SortDescending = !SortDescending;
  action(QStringLiteral("ItemDescend"))->setChecked(SortDescending);
  action(QStringLiteral("TBDescend"))->setChecked(SortDescending);
  SortFileList();
}

void TFormBrowse::checkSizeItem(int thumbSize) {
  for (int i = 0; i < 3; ++i) action(QString::fromLatin1(kSizeItems[i]))->setChecked(thumbSize == i + 1);
}

void TFormBrowse::applyThumbnailSize() {
  const ThumbnailSize size = thumbnailSize(Settings.ThumbWidth, Settings.ThumbHeight, Settings.ThumbSize);
  ThumbGrid1->SetThumbWidth(size.width);
  ThumbGrid1->SetThumbHeight(size.height);
  UpdateGridColumns();
}

void TFormBrowse::sizeCommand(int thumbSize) {
  Settings.ThumbSize = thumbSize;
  checkSizeItem(thumbSize);
  applyThumbnailSize();
}

void TFormBrowse::TBSizeSmallClick() { sizeCommand(1); }
void TFormBrowse::TBSizeMediumClick() { sizeCommand(2); }
void TFormBrowse::TBSizeLargeClick() { sizeCommand(3); }

void TFormBrowse::TBRefreshClick() { DirectoryTreeView1Change(); }

void TFormBrowse::UpdateGridColumns() {
  ThumbGrid1->SetGridWidth(gridColumnCount(ThumbGrid1->width(), ThumbGrid1->ThumbWidth()));
}

// ---- selection, preview and status bar --------------------------------------------------------

void TFormBrowse::dropPreviewLoad() {
  ++m_previewGeneration;
  m_previewLoading = false;
}

void TFormBrowse::ThumbGrid1ImageSelect(int index) {
  // 1.–2.
  settleUnsavedChanges(TUnsavedContext::Selection);

  // 3. The box above may have sent the window back to its start folder, which refilled the grid.
  if (index < 0 || index >= ThumbGrid1->ImageCount()) return;
  const QString path = ThumbGrid1->GetImageFileName(index);

  // A photo takes longer to decode than the window may stand still, so it is read on a worker;
  // the rest of the selection follows when it arrives. The read starts from the parameters as
  // they stand, as a read in place would (orientation adjustment included).
  const quint64 generation = ++m_previewGeneration;
  m_previewLoading = true;
  // The picture is also reduced there for the size it will be painted at, which would otherwise
  // be the interface thread's longest wait after the read.
  const QSize area = ImageView1->maximumViewportSize();
  const double zoom = ImageView1->Zoom();
  const bool fit = Settings.ZoomFit;
  const QPointer<TFormBrowse> self(this);
  m_previewReaders.start([=, file = toPath(path), start = ImageIO1.Params] {
    // While a folder comes up, painting it competes with this read for the processor.
    SetCurrentThreadNice(kPreviewReadNice);
    auto bitmap = std::make_shared<TIEBitmap>();
    TImageIO io;
    io.Params = start;
    QString failure;
    QImage reduced;
    try {
      io.LoadFromFile(file, *bitmap);
      TViewGeometry g;
      g.imageWidth = bitmap->Width();
      g.imageHeight = bitmap->Height();
      g.zoom = fit ? IEFitZoom(g.imageWidth, g.imageHeight, area.width(), area.height()) : zoom;
      const int w = g.contentWidth(), h = g.contentHeight();
      if (w > 0 && h > 0 && w <= g.imageWidth && h <= g.imageHeight && (w < g.imageWidth || h < g.imageHeight))
        reduced = IEReducedViewImage(*bitmap, w, h);
    } catch (const std::exception& e) {
      failure = QString::fromStdString(e.what());
      bitmap->clear();
    }
    QMetaObject::invokeMethod(
        qApp,
        [self, generation, path, bitmap, params = io.Params, reduced, failure] {
          if (self) self->finishImageSelect(generation, path, bitmap, params, reduced, failure);
        },
        Qt::QueuedConnection);
  });
}

void TFormBrowse::finishImageSelect(quint64 generation, const QString& path, const std::shared_ptr<TIEBitmap>& bitmap,
                                    const TIOParams& params, const QImage& reduced, const QString& failure) {
  if (generation != m_previewGeneration) return;  // a newer selection or a folder change took over
  m_previewLoading = false;
  *ImageView1->IEBitmap() = std::move(*bitmap);
  ImageIO1.Params = params;
  ImageView1->SetDpi(params.DpiX, params.DpiY);
  ImageView1->Update();

  // 4. A crop frame kept from before is centred on the new image.
  if (ImageView1->Selected()) {
    const TIEBitmap& image = ImageView1->Bitmap();
    const TCropFrame frame = centredCropFrame(image.Width(), image.Height(), Settings.CropWidth, Settings.CropHeight);
    ImageView1->Select(frame.X1, frame.Y1, frame.X2, frame.Y2);
    CropFrame = {ImageView1->GetSelX1(), ImageView1->GetSelY1(), ImageView1->GetSelX2(), ImageView1->GetSelY2()};
  }
  // 5.
  if (Settings.ZoomFit) ImageView1->Fit();
  const TViewGeometry painted = ImageView1->viewGeometry();
  if (!reduced.isNull() && painted.contentWidth() == reduced.width() && painted.contentHeight() == reduced.height())
    ImageView1->SetReducedImage(reduced);
  // 6.
  if (ThumbGrid1->GetMultiSelectedImagesCount() > 0)
    EnableCommands();
  else
    DisableCommands();
  // 7.–9.
  StatusBarInfo(path);
  PreviewIndex = ThumbGrid1->ItemIndex();
  SelectionSnapshot.clear();
  for (int i = 0; i < ThumbGrid1->GetMultiSelectedImagesCount(); ++i)
    SelectionSnapshot.push_back(ThumbGrid1->GetMultiSelectedImages(i));

  emit PreviewLoaded();
  if (!failure.isEmpty()) messages().error(this, failure);
}

void TFormBrowse::setStatusTexts(const QString& zoom, const QString& selection, const QString& image) {
  StatusPanels[0]->setText(zoom);
  StatusPanels[1]->setText(selection);
  StatusPanels[2]->setText(image);
  StatusPanels[2]->setToolTip(image);
}

void TFormBrowse::StatusBarInfo(const QString& path) {
  const StatusBarTexts texts = statusBarTexts(ImageView1->Zoom(), ThumbGrid1->GetMultiSelectedImagesCount(),
                                              ThumbGrid1->ImageCount(), toPath(path), ImageIO1.Params);
  setStatusTexts(QString::fromStdString(texts.zoom), QString::fromStdString(texts.selection), fromPath(texts.image));
}

void TFormBrowse::PopSelectAllClick() {
  ThumbGrid1->BeginSelectImages();
  for (int i = 0; i < ThumbGrid1->ImageCount(); ++i) ThumbGrid1->SelectImage(i);
  ThumbGrid1->EndSelectImages();
}

void TFormBrowse::ImageView1SelectionChange() {
  CropFrame = {ImageView1->GetSelX1(), ImageView1->GetSelY1(), ImageView1->GetSelX2(), ImageView1->GetSelY2()};
}

void TFormBrowse::SpeedButton1Click() {
  setPanelWidth(Settings.PreviewWidth);
  setPreviewHeight(Settings.PreviewHeight);
  UpdateGridColumns();
}

// ---- zoom and full screen ---------------------------------------------------------------------

void TFormBrowse::showZoom() { StatusPanels[0]->setText(QString::fromStdString(zoomStatusText(ImageView1->Zoom()))); }

void TFormBrowse::setZoom(double zoom) {
  ImageView1->SetZoom(zoom);
  showZoom();
}

void TFormBrowse::ItemZoomInClick() { setZoom(zoomIn(ImageView1->Zoom())); }
void TFormBrowse::ItemZoomOutClick() { setZoom(zoomOut(ImageView1->Zoom())); }

void TFormBrowse::TBZoomClick(QAction* sender) {
  bool ok = false;
  const int zoom = sender ? sender->text().toInt(&ok) : 0;
  if (ok) setZoom(zoom);
}

void TFormBrowse::TBCustomZoomClick() {
  TZoomLevel::runCustomZoom(this, LangChanger1, languageFilePath(QString::fromStdString(LanguageFile)),
                            ImageView1->Zoom(), [this](int zoom) { setZoom(zoom); });
}

void TFormBrowse::ImageView1ZoomIn(double newZoom) {
  StatusPanels[0]->setText(QString::fromStdString(zoomStatusText(newZoom)));
}

void TFormBrowse::ImageView1ZoomOut(double newZoom) {
  StatusPanels[0]->setText(QString::fromStdString(zoomStatusText(newZoom)));
}

void TFormBrowse::ItemFullScrClick() {
  TFormFullScr::runFullScreen(this, LangChanger1, languageFilePath(QString::fromStdString(LanguageFile)), *ImageView1);
}

// ---- save, undo, menus, help ------------------------------------------------------------------

void TFormBrowse::TBSaveClick() {
  const std::string fileName = ImageIO1.Params.FileName;
  // A thumbnail kept inside the file must show what the file now holds.
  ImageIO1.Params.UpdateEXIFThumbnail = true;
  ImageIO1.SaveToFile(fileName, *ImageView1->IEBitmap());
  ThumbGrid1->SetImageFromFile(PreviewIndex, fromPath(fileName), 0);
  ImageProc1.ClearAllUndo();
}

void TFormBrowse::TBUndoClick() {
  if (ImageProc1.CanUndo() && ImageProc1.UndoCount() != 0) {
    ImageProc1.Undo(false);
    ImageProc1.ClearUndo();
  } else {
    action(QStringLiteral("TBUndo"))->setEnabled(false);
  }
}

void TFormBrowse::TBFilePopup() { action(QStringLiteral("TBSave"))->setEnabled(ImageProc1.CanUndo()); }

void TFormBrowse::TBEditPopup() { action(QStringLiteral("TBUndo"))->setEnabled(ImageProc1.CanUndo()); }

void TFormBrowse::ItemHelpClick() { ShowHelpTopic(QStringLiteral("browsewindow.htm"), this, &LangChanger1); }

}  // namespace pictaro
