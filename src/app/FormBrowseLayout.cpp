// The main window's components, its command items and menus, built from the command map.

#include <QAction>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormBrowse.h"
#include "browse/StatusTexts.h"
#include "shell/Icons.h"
#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"
#include "widgets/ImageView.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {

namespace {

// The splitters never let a pane vanish entirely.
constexpr int kSplitterMinimum = 3;

}  // namespace

// Builds the window's fixed components: the menu bar, the toolbar, the left panel (folder and
// favorites tabs above the preview), the thumbnail grid and the status bar. It then connects their
// signals to the window's handlers. The command items themselves are added later by buildCommands.
void TFormBrowse::buildLayout() {
  setObjectName(QStringLiteral("FormBrowse"));
  setWindowTitle(QStringLiteral("Browse"));

  // The menu bar is held in TBToolbar2. menuAt adds each top-level menu to it, and MenuBar items
  // without a menu path sit on it directly.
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
  // Named, so the test probe shows where the two tabs are.
  PageControl1->tabBar()->setObjectName(QStringLiteral("PageControl1Tabs"));

  auto* folders = new QWidget;
  folders->setObjectName(QStringLiteral("TabSheetFolders"));
  auto* foldersLayout = new QVBoxLayout(folders);
  foldersLayout->setContentsMargins(2, 2, 2, 2);
  foldersLayout->setSpacing(2);
  JvDriveCombo1 = new TDriveCombo;
  JvDriveCombo1->setObjectName(QStringLiteral("JvDriveCombo1"));
  DirectoryTreeView1 = new TDirectoryTreeView;
  DirectoryTreeView1->setObjectName(QStringLiteral("DirectoryTreeView1"));
  // Links the drive combo to the folder tree.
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
  // The Favorites buttons take their enabled state from the command table. Their clicks go through
  // runCommand with a null sender, so errors reach the error box like those of any menu item.
  BitBtnOpen->setEnabled(m_commands.available(TCommand::FavoritesOpen));
  BtnSave->setEnabled(m_commands.available(TCommand::FavoritesSave));
  connect(BitBtnOpen, &QPushButton::clicked, this, [this] { runCommand(TCommand::FavoritesOpen, nullptr); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { runCommand(TCommand::FavoritesSave, nullptr); });
  favouritesLayout->addWidget(BitBtnOpen);
  favouritesLayout->addWidget(BtnSave);
  favouritesLayout->addStretch(1);
  PageControl1->addTab(favourites, QStringLiteral("Favorites"));

  ImageView1 = new TImageView;
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  ImageView1->SetBackground(palette().color(QPalette::Dark));
  ImageView1->SetMouseZoom(true);
  ImageView1->SetSelectionMode(TImageView::smRectangle);
  // Together with setChildrenCollapsible(false), this minimum keeps the preview at least 3 pixels
  // tall.
  ImageView1->setMinimumHeight(kSplitterMinimum);

  // The small fit button is a child of the preview, placed at its top-left corner. raise keeps it
  // above the view's own painting.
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
  // The tabs take any extra height, and the preview keeps its size when the window is resized.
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
  // The left panel keeps its width, and the thumbnail grid absorbs width changes.
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);
  Panel1->setMinimumWidth(kSplitterMinimum);
  ThumbGrid1->setMinimumWidth(kSplitterMinimum);
  setCentralWidget(Splitter2);

  StatusBar1 = new QStatusBar;
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  // The first two panels are fixed at 90 and 150 pixels. The third has a minimum of 50 and stretch
  // 1, so it takes the rest. The panels are named StatusBar1Panel0 to StatusBar1Panel2.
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
  // The panels start with the zoom, selection and image texts from initialStatusTexts.
  const StatusBarTexts initial = initialStatusTexts();
  setStatusTexts(QString::fromStdString(initial.zoom), QString::fromStdString(initial.selection),
                 QString::fromStdString(initial.image));

  // ImageProc1 edits the preview's image. With UndoLimit 1 and AutoUndo on, only the last edit can
  // be undone.
  ImageProc1.AttachedView = ImageView1;
  ImageProc1.UndoLimit = 1;
  ImageProc1.AutoUndo = true;
  ImageProc1.OnProgress = [](TImageProc&, int) {};  // no progress of an edit is shown

  connect(DirectoryTreeView1, &TDirectoryTreeView::Change, this, [this] { DirectoryTreeView1Change(); });
  // Tab changes are ignored until FileList is set.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (FileList) PageControl1Change();
  });
  connect(Splitter2, &QSplitter::splitterMoved, this, &TFormBrowse::Splitter2Moved);
  connect(ThumbGrid1, &TThumbGrid::ImageSelect, this, &TFormBrowse::ThumbGrid1ImageSelect);
  // The grid's context menu opens at the click point, mapped to global screen coordinates.
  connect(ThumbGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { TBPopupMenu1->popup(ThumbGrid1->mapToGlobal(pos)); });
  connect(ImageView1, &TImageView::SelectionChanged, this, &TFormBrowse::ImageView1SelectionChange);
  connect(ImageView1, &TImageView::ZoomIn, this, &TFormBrowse::ImageView1ZoomIn);
  connect(ImageView1, &TImageView::ZoomOut, this, &TFormBrowse::ImageView1ZoomOut);
  connect(SpeedButton1, &QToolButton::clicked, this, &TFormBrowse::SpeedButton1Click);

  // Opens maximised; the size below is what it has without a window manager to maximise it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
  // Starting focus is on the drive combo.
  JvDriveCombo1->setFocus();
}

// Returns the menu for a slash path such as "Edit/Rotate", creating missing parents first through
// recursion. m_menus caches each menu by its full path. A top-level menu is added to the menu bar,
// and its bar action is stored in m_menuBarItems under its title.
QMenu* TFormBrowse::menuAt(const std::string_view& path) {
  const QString key = QString::fromUtf8(path.data(), static_cast<int>(path.size()));
  if (QMenu* existing = m_menus.value(key)) return existing;
  // For a top-level path, slash is -1, so the title is the whole key and there is no parent.
  const int slash = key.lastIndexOf(QLatin1Char('/'));
  const QString title = key.mid(slash + 1);
  QMenu* parentMenu = slash < 0 ? nullptr : menuAt(key.left(slash).toStdString());
  auto* m = new QMenu(title, this);
  // The object name keeps only the title's letters, e.g. "Zoom, %" becomes "MenuZoom" and "Color
  // Adjust" becomes "MenuColorAdjust".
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
  // The icon is looked up by full path, so only the listed submenus of Edit and View get one.
  if (icons.contains(key)) m->setIcon(commandIcon(icons.value(key)));
  m_menus.insert(key, m);
  return m;
}

// Creates the items of commandItems() and places them on the toolbar, the menus or the thumbnail
// context menu. Each item's triggered signal is connected to runCommand.
void TFormBrowse::buildCommands() {
  // The menu bar's menus, in their order; the objects carry the menu items' names.
  const std::pair<const char*, const char*> bar[] = {
      {"File", "TBFile"}, {"Edit", "TBEdit"}, {"Thumbnails", "TBThumbnails"}, {"View", "TBView"}};
  // The four bar menus are created first, in this order, so the menu bar shows them in this order
  // whatever order the items come in.
  for (const auto& [title, name] : bar) {
    QMenu* m = menuAt(title);
    // Overwrites the "Menu…" name that menuAt gave. Each bar menu and its bar action then become
    // reachable under both the title (e.g. "File") and the name (e.g. "TBFile").
    m->setObjectName(QString::fromLatin1(name));
    QAction* item = m_menuBarItems.value(QString::fromLatin1(title));
    item->setObjectName(QString::fromLatin1(name));
    m_menuBarItems.insert(QString::fromLatin1(name), item);
    m_menus.insert(QString::fromLatin1(name), m);
  }
  // Opening File or Edit lets the edit session update its items; this is how Save and Undo get
  // re-enabled.
  connect(menu(QStringLiteral("TBFile")), &QMenu::aboutToShow, this, &TFormBrowse::TBFilePopup);
  connect(menu(QStringLiteral("TBEdit")), &QMenu::aboutToShow, this, &TFormBrowse::TBEditPopup);

  // Sorting is not on the menu bar. Its items are placed through menuAt("Sorting"), which finds it
  // in m_menus, and it opens from the ItemSort action.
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
    // Any kind other than Plain becomes checkable; the starting check state comes from the item.
    if (item.kind != TItemKind::Plain) a->setCheckable(true);
    a->setChecked(item.checked);
    if (!item.shortcut.empty())
      a->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut.data(), static_cast<int>(item.shortcut.size()))));
    // The starting enabled state comes from whether the command table has a handler.
    a->setEnabled(m_commands.available(item.command));
    m_actions.insert(name, a);

    // A Toolbar or MenuBar item with a menu path goes into that menu. Without a path, it goes on
    // the toolbar or directly onto the menu bar. Popup items always go into the grid's context
    // menu.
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
    // ItemEdit and PopEdit both reuse the bar's TBEdit menu, so opening either also triggers
    // TBEditPopup.
    if (name == QLatin1String("ItemEdit") || name == QLatin1String("PopEdit"))
      a->setMenu(menu(QStringLiteral("TBEdit")));
    // A toolbar button with a menu opens that menu on a single click.
    if (auto* tb = qobject_cast<QToolBar*>(container); tb && a->menu()) {
      if (auto* button = qobject_cast<QToolButton*>(tb->widgetForAction(a)))
        button->setPopupMode(QToolButton::InstantPopup);
    }

    // item is captured by reference, so this relies on the entries from commandItems() living as
    // long as the actions.
    connect(a, &QAction::triggered, this, [this, &item, a] { runCommand(item, a); });
  }
  // Undo starts disabled; opening "Edit" decides from then on. Save: opening "File" decides.
  action(QStringLiteral("TBUndo"))->setEnabled(false);
  action(QStringLiteral("TBSave"))->setEnabled(false);
}

// Returns nullptr for a name not registered in buildCommands; the same holds for menu and
// menuBarItem.
QAction* TFormBrowse::action(const QString& name) const { return m_actions.value(name); }

QMenu* TFormBrowse::menu(const QString& name) const { return m_menus.value(name); }

QAction* TFormBrowse::menuBarItem(const QString& name) const { return m_menuBarItems.value(name); }

// ---- pane sizes ---------------------------------------------------------------------------------

int TFormBrowse::panelWidth() const { return Panel1->width(); }

namespace {

// Gives the splitter's pane `index` (of two) `size` pixels and the other pane the rest. Before the
// splitter has been laid out it has no sizes to share, so the pane itself is resized.
void setPaneSize(QSplitter* splitter, int index, QWidget* pane, int size) {
  // Both pane sizes are read; value returns 0 for a missing entry.
  const QList<int> sizes = splitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  // Requests below kSplitterMinimum are raised to it.
  size = std::max(size, kSplitterMinimum);
  // A splitter that has not been laid out yet reports a total of 0.
  if (total <= 0) {
    if (splitter->orientation() == Qt::Horizontal)
      pane->resize(size, pane->height());
    else
      pane->resize(pane->width(), size);
    return;
  }
  // The other pane is also floored at 3. For example, with a total of 800, a size of 200 gives
  // {200, 600}, and a size of 1 gives {3, 797}.
  const int rest = std::max(total - size, kSplitterMinimum);
  splitter->setSizes(index == 0 ? QList<int>{size, rest} : QList<int>{rest, size});
}

}  // namespace

// The left panel is pane 0 of the horizontal splitter.
void TFormBrowse::setPanelWidth(int width) { setPaneSize(Splitter2, 0, Panel1, width); }

// The preview's current height, which is the height that setPreviewHeight sets.
int TFormBrowse::previewHeight() const { return ImageView1->height(); }

// The preview is pane 1 of the vertical splitter, under the tabs.
void TFormBrowse::setPreviewHeight(int height) { setPaneSize(Splitter1, 1, ImageView1, height); }

}  // namespace pictaro
