#pragma once

// The main window: the folder list, the thumbnail grid, the preview and the state that lives for
// the whole run. Every command of the program is one of its handlers (or of a dialog it opens).
// Interface thread only. Message boxes go through the seam of shell/Messages.h.
//
// The window stays thin: it lays out its components, wires them to one handler per event, and
// each handler delegates, to the window-less logic of browse/ or to a subsystem's command object
// (editing/TEditSession), which reaches the window's state through a host interface
// (TFormBrowseHost implements them). A command item runs through TCommandTable, into which
// registerCommands() puts each subsystem's handlers. The source is split by concern:
// FormBrowse.cpp (life of the window, browsing, preview), FormBrowseLayout.cpp (components, items
// and menus), FormBrowseCommands.cpp (the command table and the delegating handlers).

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandMap.h"
#include "browse/Selection.h"
#include "editing/EditHost.h"
#include "editing/UnsavedChanges.h"
#include "files/FilesHost.h"
#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"
#include "imaging/io/ImageIO.h"
#include "settings/Settings.h"
#include "settings/SettingsChanges.h"
#include "shell/LangChanger.h"
#include "widgets/PreviewLoader.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace pictaro {

class TDirectoryTreeView;
class TDriveCombo;
class TEditSession;
class TFavoritesCommands;
class TFileCommands;
class TGeometryCommands;
class TColorCommands;
class TToolDialogCommands;
class TPreviewCommands;
class TMoveCopyCommands;
class TFormBrowseHost;
class TImageView;
class TMultipleCopyCommand;
class TThumbGrid;

class TFormBrowse : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window in the start-up order: version text and title, format registry, settings
  // and language file, lists, sort state, commands off. A settings file that cannot be read
  // throws (start-up ends with that message). `env` chooses where the settings live.
  explicit TFormBrowse(const EnvLookup& env = processEnvironment(), QWidget* parent = nullptr);
  ~TFormBrowse() override;

  // Points the folder list at `path`; the folder list then reports the change as a click would.
  void openFolder(const QString& path);

  // While true the preview is reading the file of the last selection on a worker thread; the
  // selection's remaining steps (crop frame, fit, commands, status bar, PreviewIndex,
  // SelectionSnapshot) run when it arrives, and PreviewLoaded is raised. A newer selection, a
  // folder change or any other load into the preview drops an older read.
  bool previewLoading() const { return m_preview.loading(); }
  // Waits until no read is running, dropped ones included (their results still arrive as events).
  void waitForPreviewReads() { m_preview.waitForDone(); }

  // The command item (toolbar, menu bar or context menu) of that name; nullptr when none.
  QAction* action(const QString& name) const;
  QMenu* menu(const QString& name) const;
  // The menu bar's own item of a menu ("TBFile"); the menu's drop-downs elsewhere are other items.
  QAction* menuBarItem(const QString& name) const;

  // Components, named as the rest of the program knows them.
  QMenuBar* TBToolbar2 = nullptr;
  QToolBar* TBToolbar1 = nullptr;
  QWidget* Panel1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  TDriveCombo* JvDriveCombo1 = nullptr;
  TDirectoryTreeView* DirectoryTreeView1 = nullptr;
  QPushButton* BitBtnOpen = nullptr;
  QPushButton* BtnSave = nullptr;
  QSplitter* Splitter1 = nullptr;
  TImageView* ImageView1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QSplitter* Splitter2 = nullptr;
  TThumbGrid* ThumbGrid1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
  QMenu* TBPopupMenu1 = nullptr;
  TImageIO ImageIO1;
  TImageProc ImageProc1;
  TLangChanger LangChanger1;

  // The window's state; other commands read and change it.
  std::unique_ptr<std::vector<std::string>> FileList;  // null until construction has made it
  std::vector<std::string> FavoritesList;
  int SortMode = 1;  // 1 name, 2 type, 3 date, 4 size
  bool SortDescending = false;
  float FastBrightness = 0.0f;
  float FastContrast = 0.0f;
  bool FastEditPending = false;
  std::vector<std::string> FastEditWritten;  // files a stopped batch already wrote the amounts into
  TCropFrame CropFrame;                      // as the preview reports it: right and bottom inclusive
  int PreviewIndex = 0;
  std::vector<int> SelectionSnapshot;
  std::string LanguageFile;
  QString VersionText;
  pictaro::Settings Settings;
  std::unique_ptr<TIEBitmap> PrintBitmap;

  // Writes the pending fast edits into the files behind these grid indices.
  void SavePendingFastEdits(const std::vector<int>& indices);
  // The key handler: sees every key pressed while the window is active, before the focused
  // control. Returns whether the key is withheld from that control.
  bool FormKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
  // Sorts the active tab's list by the checked sort item and refills the grid.
  void SortFileList();
  void StatusBarInfo(const QString& path);
  // Column count = grid width ÷ (thumbnail width + 5).
  void UpdateGridColumns();

 signals:
  void PreviewLoaded();

 public slots:
  void FormActivate();
  void Splitter2Moved();
  void ItemExitClick();

  void DirectoryTreeView1Change();
  void PageControl1Change();
  void EnableCommands();
  void DisableCommands();
  void ItemFNameClick();
  void ItemFTypeClick();
  void ItemFDateClick();
  void ItemFSizeClick();
  void ItemDescendClick();
  void TBSizeSmallClick();
  void TBSizeMediumClick();
  void TBSizeLargeClick();
  void TBRefreshClick();

  void ThumbGrid1ImageSelect(int index);
  void PopSelectAllClick();
  void ImageView1SelectionChange();
  void SpeedButton1Click();

  void ItemZoomInClick();
  void ItemZoomOutClick();
  void TBZoomClick(QAction* sender);
  void TBCustomZoomClick();
  void ImageView1ZoomIn(double newZoom);
  void ImageView1ZoomOut(double newZoom);
  void ItemFullScrClick();

  void TBSaveClick();
  void TBUndoClick();
  void TBRot270Click();
  void TBRot180Click();
  void TBRot90Click();
  void TBFlipHorClick();
  void TBFlipVerClick();
  void PopSaveAsClick();
  void PopCopyClipClick();
  void TBFilePopup();
  void TBEditPopup();
  void TBRotCustomClick();
  void TBResizeClick();
  void TBCropClick();
  void TBAutoEqualizeClick();
  void TBConvertto24bitClick();
  void TBConverttograyClick();
  void TBConvertToBWOrderedClick();
  void TBConvertToBWThresholdClick();
  void TBConvertToBW_FloydSteinbergClick();
  void TBNegativeClick();
  void TBRemoveRedEyeClick();
  void TBGetRGBClick();
  void TBAllColorAdjustClick();
  void TBContrastClick();
  void TBHSVClick();
  void TBHSLClick();
  void TBRGBClick();
  void TBGammaClick();
  void TBEqualizeClick();
  void TBFFTClick();
  void TBItem1Click();
  void TBBumpMapClick();
  void TBLensClick();
  void TBWaveClick();
  void TBMorphClick();
  void TBUserFiltClick();

  void ItemRenameClick();
  void ItemDeleteClick();
  void ItemEmailClick();
  void ItemInfoClick();

  void ItemHelpClick();
  void ItemSettingsClick();

  void PopMultipleCopyClick();
  void ItemFavoritesClick();
  void BitBtnOpenClick();
  void BtnSaveClick();

  void ItemMoveClick();
  void ItemCopyClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TFormBrowseHost;

  void buildLayout();
  void buildCommands();
  QMenu* menuAt(const std::string_view& path);
  // One function per subsystem puts its commands into m_commands.
  void registerCommands();
  void registerBrowseCommands();
  void registerEditCommands();
  void registerFileCommands();
  void registerApplicationCommands();
  void runCommand(const TCommandItem& item, QAction* sender);
  void runCommand(TCommand command, QAction* sender);
  void sortCommand(int mode);
  void sizeCommand(int thumbSize);
  void checkSortItems(int mode);
  void checkSizeItem(int thumbSize);
  void applyThumbnailSize();
  // Orientation flags, the preview's default size when it applies, the thumbnail size: what
  // every activation and the settings dialog's OK take from Settings.
  void applyDisplaySettings();
  // What the settings dialog's OK changes at once in the window.
  void applySettings(const SettingsChanges& changes);
  void setZoom(double zoom);
  void showZoom();
  void setStatusTexts(const QString& zoom, const QString& selection, const QString& image);
  int panelWidth() const;
  void setPanelWidth(int width);
  int previewHeight() const;
  void setPreviewHeight(int height);
  void settleUnsavedChanges(TUnsavedContext context);
  // Runs an editing step that may show boxes or wait for a batch; the window's activation waits.
  void holdingActivation(const std::function<void()>& step);
  void finishImageSelect(const TPreviewResult& result);
  void dropPreviewLoad();
  QString translate(const QString& english) const;
  void fillGrid(const std::vector<std::string>& list);
  const std::vector<std::string>& activeList() const;
  std::vector<std::string>& activeList();
  bool favoritesTabActive() const;

  EnvLookup m_env;
  std::unique_ptr<TFormBrowseHost> m_host;
  std::unique_ptr<TEditSession> m_editing;
  std::unique_ptr<TGeometryCommands> m_geometry;
  std::unique_ptr<TColorCommands> m_color;
  std::unique_ptr<TToolDialogCommands> m_toolDialogs;
  std::unique_ptr<TPreviewCommands> m_previews;
  std::unique_ptr<TMultipleCopyCommand> m_multipleCopy;
  std::unique_ptr<TFavoritesCommands> m_favorites;
  std::unique_ptr<TFileCommands> m_files;
  std::unique_ptr<TMoveCopyCommands> m_moveCopy;
  TCommandTable m_commands;
  QHash<QString, QAction*> m_actions;
  QHash<QString, QMenu*> m_menus;  // by object name and by path ("Thumbnails/Size")
  QHash<QString, QAction*> m_menuBarItems;
  bool m_shown = false;
  bool m_closing = false;
  bool m_openStartFolder = true;               // the next activation goes to FolderStart (start-up, new start folder)
  bool m_settling = false;                     // an unsaved-changes question is being answered
  bool m_activationPending = false;            // a box closed meanwhile; activate once it is settled
  std::pair<ulong, int> m_lastKeyPress{0, 0};  // time and key of the last press the handler took
  // Reads the preview's file on a worker. Last member: it waits for a read still running before
  // the rest of the window goes.
  TPreviewLoader m_preview;
};

// The main window as the subsystems' commands see it: implements their host interfaces over the
// window's components and state. Owned by the window, which it must not outlive; interface
// thread only. Each later subsystem adds its interface here, so the commands never see the
// window itself.
class TFormBrowseHost : public TEditHost, public TFilesHost {
 public:
  explicit TFormBrowseHost(TFormBrowse& window) : w(window) {}

  TIEBitmap& previewBitmap() override;
  TImageIO& previewIO() override;
  TImageProc& previewProc() override;
  std::optional<TCropFrame> cropFrame() const override;
  void removeCropFrame() override;
  void selectInPreview(const TSelectRect& rect) override;
  void setSelectionGridCount(int count) override;
  void stopPreviewRead() override;
  void showInPreview(TIEBitmap image, std::optional<TSelectRect> rect) override;

  std::vector<int> selectedThumbnails() const override;
  std::vector<int> selectionSnapshot() const override;
  int previewIndex() const override;
  std::string thumbnailFile(int index) const override;
  void reloadThumbnail(int index) override;
  void setThumbnailFromFile(int index, const std::string& file) override;
  void showFileStatus(const std::string& file) override;
  void selectAllThumbnails() override;
  int currentThumbnail() const override;
  int thumbnailCount() const override;

  std::vector<std::string>& favoritesList() override;
  bool favoritesTabActive() const override;
  void refillGrid() override;
  TReplaceAnswer askReplace(const TReplaceQuestion& question) override;

  const pictaro::Settings& settings() const override;
  pictaro::Settings& settings() override;
  TFastEditState fastEdits() const override;
  void setFastEdits(const TFastEditState& state) override;

  void rereadFolder() override;

  void setItemEnabled(const QString& name, bool enabled) override;
  QString translate(const QString& english) const override;
  const TLangChanger* dialogLanguage() override;
  QWidget* dialogParent() override;

 private:
  TFormBrowse& w;
};

}  // namespace pictaro
