#pragma once

// The command map of the main window as data: every item of the main toolbar, the menu bar and
// the grid's context menu, with its place, caption, hint, icon and the command it runs. The
// window builds its toolbar and menus from this table, so a test can walk the same table.
//
// What a command does is a second table, TCommandTable: each subsystem registers the window's
// handler for each of its commands when the window is built. A command nobody registered is one
// this version does not carry out, and its items stay disabled.

#include <functional>
#include <map>
#include <string_view>
#include <vector>

class QAction;

namespace pictaro {

enum class TCommand {
  None,  // an item that only opens a drop-down or submenu
  SortName,
  SortType,
  SortDate,
  SortSize,
  Descend,
  SizeSmall,
  SizeMedium,
  SizeLarge,
  Refresh,
  ZoomIn,
  ZoomOut,
  FixedZoom,
  CustomZoom,
  FullScreen,
  Rename,
  Move,
  Copy,
  Email,
  Delete,
  Favorites,
  Info,
  Print,
  Save,
  SaveAs,
  Undo,
  CopyClip,
  MultipleCopy,
  SelectAll,
  Settings,
  Help,
  Exit,
  FavoritesOpen,
  FavoritesSave,
  Rot270,
  Rot180,
  Rot90,
  RotCustom,
  FlipHor,
  FlipVer,
  Resize,
  Crop,
  AutoEqualize,
  ConvertTo24Bit,
  ConvertToGray,
  ConvertToBWOrdered,
  ConvertToBWThreshold,
  ConvertToBWFloydSteinberg,
  Negative,
  RemoveRedEye,
  GetRGB,
  AllColorAdjust,
  Contrast,
  HSV,
  HSL,
  RGB,
  Gamma,
  Equalize,
  FFT,
  AllEffects,
  BumpMap,
  Lens,
  Wave,
  Morph,
  UserFilt,
};

enum class TItemPlace { Toolbar, MenuBar, Popup };

enum class TItemKind {
  Plain,
  Check,      // toggles its own check mark
  SortRadio,  // one of the four sorting items: a radio group per menu
  SizeRadio,  // Small, Medium, Large
};

struct TCommandItem {
  std::string_view name;  // the item's object name
  TItemPlace place;
  // Where the item sits: "" for the toolbar or menu bar itself, else a path of submenu
  // captions below it ("Thumbnails/File Sorting"). "Edit" items are shared by the menu bar's
  // "Edit" menu, the toolbar's "Edit" drop-down and the context menu's "Edit Image".
  std::string_view menu;
  std::string_view caption;
  std::string_view hint;
  TCommand command;
  std::string_view icon;  // freedesktop icon name; empty for none
  TItemKind kind = TItemKind::Plain;
  bool separatorBefore = false;
  bool checked = false;  // at design time
  std::string_view shortcut = {};
};

// Every item, in the order it appears in its toolbar or menu.
const std::vector<TCommandItem>& commandItems();

// The item of that name, or nullptr.
const TCommandItem* findCommandItem(std::string_view name);

// The items `EnableCommands` and `DisableCommands` switch together, and the menu-bar menus
// switched with them as a whole.
const std::vector<std::string_view>& imageCommandItems();
const std::vector<std::string_view>& imageCommandMenus();

// A command's handler; `sender` is the item that was triggered (the fixed zoom items read their
// caption from it).
using TCommandHandler = std::function<void(QAction* sender)>;

// From command to handler. Filled once while the window is built; interface thread only.
class TCommandTable {
 public:
  // One handler per command: registering a command twice is a programming error and throws
  // std::logic_error.
  void add(TCommand command, TCommandHandler handler);
  // Whether this version carries out the command. An item that only opens a menu always does;
  // items of other commands stay disabled whatever EnableCommands says.
  bool available(TCommand command) const;
  // Runs the command's handler; false, and nothing runs, when it has none.
  bool run(TCommand command, QAction* sender) const;

 private:
  std::map<TCommand, TCommandHandler> m_handlers;
};

}  // namespace pictaro
