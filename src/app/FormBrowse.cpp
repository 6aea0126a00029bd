#include "app/FormBrowse.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>

#include "browse/FolderScan.h"
#include "browse/FormFullScr.h"
#include "browse/GridLayout.h"
#include "browse/SortFileList.h"
#include "browse/StatusTexts.h"
#include "browse/Zoom.h"
#include "browse/ZoomLevel.h"
#include "editing/ColorCommands.h"
#include "editing/EditSession.h"
#include "editing/GeometryCommands.h"
#include "editing/PreviewCommands.h"
#include "editing/ToolDialogCommands.h"
#include "files/FavoritesCommands.h"
#include "files/FileCommands.h"
#include "files/MoveCopyCommands.h"
#include "files/MultipleCopyCommand.h"
#include "imaging/io/ProgramFormats.h"
#include "shell/DataFiles.h"
#include "shell/Messages.h"
#include "shell/Version.h"
#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"
#include "widgets/ImageView.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {

namespace {

constexpr int kMinPanelWidth = 160;
constexpr int kMinTabsHeight = 80;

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

TFormBrowse::TFormBrowse(const EnvLookup& env, QWidget* parent)
    : QMainWindow(parent),
      m_env(env),
      m_host(std::make_unique<TFormBrowseHost>(*this)),
      m_editing(std::make_unique<TEditSession>(*m_host)),
      m_geometry(std::make_unique<TGeometryCommands>(*m_host)),
      m_color(std::make_unique<TColorCommands>(*m_host)),
      m_toolDialogs(std::make_unique<TToolDialogCommands>(*m_host)),
      m_previews(std::make_unique<TPreviewCommands>(*m_host)),
      m_multipleCopy(std::make_unique<TMultipleCopyCommand>(*m_host)),
      m_favorites(std::make_unique<TFavoritesCommands>(*m_host)),
      m_files(std::make_unique<TFileCommands>(*m_host)),
      m_moveCopy(std::make_unique<TMoveCopyCommands>(*m_host)) {
  // The items are enabled by what the table carries out, so it is filled before they are made.
  registerCommands();
  // The folder list may report a change while it is being built; the folder change ignores it,
  // as FileList does not exist yet.
  buildLayout();
  buildCommands();

  VersionText = GetFileVersionInfoMy();
  const QString title = QStringLiteral("Pictaro ") + VersionText;
  QGuiApplication::setApplicationDisplayName(title);

  // Before the settings and the first folder: which files are images depends on it.
  IEProgramFormatsStartup();

  FastBrightness = 0.0f;
  FastContrast = 0.0f;
  FastEditPending = false;

  // Settings, then the language file, so that messages are translated from the start.
  LoadSettings(Settings, LanguageFile, m_env);
  LangChanger1.SetLangFile(languageFilePath(QString::fromStdString(LanguageFile)));
  setWindowTitle(title);

  FileList = std::make_unique<std::vector<std::string>>();
  FavoritesList.clear();
  PageControl1->setCurrentIndex(0);
  SortMode = 1;
  SortDescending = false;
  // No folder is shown yet: the image commands wait for the first one.
  DisableCommands();
  PrintBitmap = std::make_unique<TIEBitmap>();

  // A box or dialog closing returns focus to the window, which then activates again; while an
  // unsaved-changes question is being carried out, the activation waits for it (it may move the
  // folder list away from the files the answer acts on).
  setModalClosedHook([this] {
    if (m_closing) return;
    if (m_settling)
      m_activationPending = true;
    else
      FormActivate();
  });
  connect(&m_preview, &TPreviewLoader::loaded, this, &TFormBrowse::finishImageSelect);
  // Key preview: the key handler sees every key before the control that has the focus.
  qApp->installEventFilter(this);
}

TFormBrowse::~TFormBrowse() {
  qApp->removeEventFilter(this);
  setModalClosedHook({});
  ImageProc1.AttachedView = nullptr;
  // Destroy: the lists and the print bitmap go with the window.
  FavoritesList.clear();
  FileList.reset();
  PrintBitmap.reset();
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
  // Runs again after every box and dialog, so a changed setting takes effect as soon as the
  // dialog that changed it closes.
  setPanelWidth(static_cast<int>(width() * 0.4));
  applyDisplaySettings();
  checkSizeItem(Settings.ThumbSize);
  // The starting folder is where the window opens, and where it goes when the settings dialog
  // names another one; after any other box or dialog the user stays in the folder they chose.
  if (m_openStartFolder) {
    m_openStartFolder = false;
    const QString start = fromPath(Settings.FolderStart);
    if (!start.isEmpty() && QFileInfo(start).isDir()) openFolder(start);
  }
}

void TFormBrowse::applyDisplaySettings() {
  ImageIO1.Params.EnableAdjustOrientation = Settings.AdjustOrientation;
  ThumbGrid1->SetEnableAdjustOrientation(Settings.AdjustOrientation);
  if (Settings.PreviewDef) {
    setPanelWidth(Settings.PreviewWidth);
    setPreviewHeight(Settings.PreviewHeight);
  }
  applyThumbnailSize();
}

void TFormBrowse::applySettings(const SettingsChanges& changes) {
  applyDisplaySettings();
  if (changes.refillGrid) PageControl1Change();
  if (changes.openStartFolder) m_openStartFolder = true;
}

void TFormBrowse::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (panelWidth() < kMinPanelWidth) setPanelWidth(kMinPanelWidth);
  if (Panel1->height() - previewHeight() < kMinTabsHeight) setPreviewHeight(Panel1->height() - kMinTabsHeight);
  UpdateGridColumns();
}

void TFormBrowse::Splitter2Moved() { UpdateGridColumns(); }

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

bool TFormBrowse::eventFilter(QObject* watched, QEvent* event) {
  // A key goes first to the focused control (the window itself when none has the focus), then up
  // through its parents while they ignore it: the handler takes it once, at the first of these.
  // The focus may move while the handler runs (Enter's batch), so the press itself is remembered.
  if (event->type() == QEvent::KeyPress && QApplication::activeWindow() == this) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    const std::pair<ulong, int> press{key->timestamp(), key->key()};
    if (watched == first && press != m_lastKeyPress) {
      m_lastKeyPress = press;
      return FormKeyDown(watched, key->key(), key->modifiers());
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

QString TFormBrowse::translate(const QString& english) const { return LangChanger1.TranslateMessage(english); }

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
  // The preview is empty now; the status bar must not go on describing the image it held.
  setStatusTexts({}, {}, {});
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
    action(QString::fromUtf8(name.data(), static_cast<int>(name.size())))
        ->setEnabled(m_commands.available(item->command));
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

void TFormBrowse::dropPreviewLoad() { m_preview.cancel(); }

void TFormBrowse::ThumbGrid1ImageSelect(int index) {
  settleUnsavedChanges(TUnsavedContext::Selection);
  // The question above may have sent the window back to its start folder, which refilled the grid.
  if (index < 0 || index >= ThumbGrid1->ImageCount()) return;
  // The rest of the selection follows when the picture arrives (finishImageSelect). The read
  // starts from the parameters as they stand, as a read in place would (orientation adjustment
  // included), and reduces the picture for the size the preview will paint it at.
  m_preview.request({ThumbGrid1->GetImageFileName(index), ImageIO1.Params, ImageView1->maximumViewportSize(),
                     ImageView1->Zoom(), Settings.ZoomFit});
}

void TFormBrowse::finishImageSelect(const TPreviewResult& result) {
  *ImageView1->IEBitmap() = std::move(*result.bitmap);
  ImageIO1.Params = result.params;
  ImageView1->SetDpi(result.params.DpiX, result.params.DpiY);
  ImageView1->Update();

  // A crop frame kept from before is centred on the new image.
  if (ImageView1->Selected()) {
    const TIEBitmap& image = ImageView1->Bitmap();
    const TSelectRect rect = centredCropRect(image.Width(), image.Height(), Settings.CropWidth, Settings.CropHeight);
    ImageView1->Select(rect.X1, rect.Y1, rect.X2, rect.Y2);
    CropFrame = {ImageView1->GetSelX1(), ImageView1->GetSelY1(), ImageView1->GetSelX2(), ImageView1->GetSelY2()};
  }
  if (Settings.ZoomFit) ImageView1->Fit();
  // The reduction was made for the size guessed when the read began; a preview resized meanwhile
  // paints from the bitmap instead.
  const TViewGeometry painted = ImageView1->viewGeometry();
  if (!result.reduced.isNull() && painted.contentWidth() == result.reduced.width() &&
      painted.contentHeight() == result.reduced.height())
    ImageView1->SetReducedImage(result.reduced);
  if (ThumbGrid1->GetMultiSelectedImagesCount() > 0)
    EnableCommands();
  else
    DisableCommands();
  StatusBarInfo(result.path);
  PreviewIndex = ThumbGrid1->ItemIndex();
  // The group a pending fast edit will be written into.
  SelectionSnapshot.clear();
  for (int i = 0; i < ThumbGrid1->GetMultiSelectedImagesCount(); ++i)
    SelectionSnapshot.push_back(ThumbGrid1->GetMultiSelectedImages(i));

  m_editing->previewLoadedFromFile();  // after a failure: nothing to keep track of
  emit PreviewLoaded();
  if (!result.failure.isEmpty()) messages().error(this, result.failure);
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

}  // namespace pictaro
