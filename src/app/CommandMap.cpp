/*
 * Builds one table of command items for the toolbar, the menu bar and the grid's context menu,
 * finds items by name, and maps each command to a single handler. buildItems runs once, on the
 * first commandItems call, and findCommandItem returns pointers into that static vector, which
 * stay valid for the rest of the program. Several items share a command (ItemRename, TBRename and
 * PopRename are all C::Rename), so the one handler registered in TCommandTable serves every place
 * that command appears. TCommandTable keeps only the command-to-handler map: add fills it, and
 * available and run query it.
 */
#include "app/CommandMap.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "browse/Zoom.h"

namespace pictaro {

namespace {

using C = TCommand;
using P = TItemPlace;
using K = TItemKind;

// Shared by all the sorting items on the toolbar.
constexpr std::string_view kSortHint = "Change the sort order of the filles";

// Each item lists name, place, parent path, caption, hint, command and icon, then optional kind,
// two flags and shortcut; any field left out takes TCommandItem's default. The parent path names
// the enclosing caption, with "/" between levels, and an empty path puts the item at the top
// level. Within one place, vector order is item order.
std::vector<TCommandItem> buildItems() {
  std::vector<TCommandItem> items = {
      // Main toolbar.
      {"ItemSort", P::Toolbar, "", "Sorting", kSortHint, C::None, "view-sort-ascending"},
      {"ItemFName", P::Toolbar, "Sorting", "File Name", kSortHint, C::SortName, "", K::SortRadio, false, true},
      {"ItemFType", P::Toolbar, "Sorting", "File Type", kSortHint, C::SortType, "", K::SortRadio},
      {"ItemFDate", P::Toolbar, "Sorting", "File Date", kSortHint, C::SortDate, "", K::SortRadio},
      {"ItemFSize", P::Toolbar, "Sorting", "File Size", kSortHint, C::SortSize, "", K::SortRadio},
      {"ItemDescend", P::Toolbar, "Sorting", "Descending", kSortHint, C::Descend, "", K::Check, true},
      {"ItemZoomIn", P::Toolbar, "", "Zoom In", "Zoom In", C::ZoomIn, "zoom-in"},
      {"ItemZoomOut", P::Toolbar, "", "Zoom Out", "Zoom Out", C::ZoomOut, "zoom-out"},
      {"ItemFullScr", P::Toolbar, "", "Full Screen Preview", "Full Screen Preview", C::FullScreen, "view-fullscreen"},
      {"ItemRename", P::Toolbar, "", "Rename", "Rename the selected file(s)", C::Rename, "edit-rename", K::Plain, true},
      {"ItemMove", P::Toolbar, "", "Move", "Move the selected file(s) to a new folder", C::Move, "go-jump"},
      {"ItemCopy", P::Toolbar, "", "Copy", "Copy the selected file(s) to a new folder", C::Copy, "pictaro-copy-to"},
      {"ItemEmail", P::Toolbar, "", "E-mail", "E-mails the selected file(s)", C::Email, "mail-message-new"},
      {"ItemDelete", P::Toolbar, "", "Delete", "Delete the selected file(s)", C::Delete, "edit-delete"},
      {"ItemFavorites", P::Toolbar, "", "Favorites", "Add the selected file(s) to your current Favorites list",
       C::Favorites, "bookmark-new"},
      {"ItemInfo", P::Toolbar, "", "Info", "Show information on the current file", C::Info, "dialog-information"},
      {"ItemPrint", P::Toolbar, "", "Print", "Print the current image", C::Print, "document-print"},
      {"ItemEdit", P::Toolbar, "", "Edit", "Displays Image Editing function", C::None, "image-edit"},
      {"ItemSettings", P::Toolbar, "", "Settings", "Users settings", C::Settings, "preferences-system", K::Plain, true},
      {"ItemHelp", P::Toolbar, "", "Help", "Display Help contents", C::Help, "help-contents"},
      {"ItemExit", P::Toolbar, "", "Exit", "Exits Browse", C::Exit, "application-exit"},

      // Menu bar: "File".
      {"TBSave", P::MenuBar, "File", "Save", "", C::Save, "document-save"},
      {"TBSaveAs", P::MenuBar, "File", "SaveAs ...", "", C::SaveAs, "document-save-as"},
      {"TBPrint", P::MenuBar, "File", "Print ...", "Print the current image", C::Print, "document-print", K::Plain,
       true},
      {"TBRename", P::MenuBar, "File", "Rename ...", "Rename the selected file(s)", C::Rename, "edit-rename", K::Plain,
       true},
      {"TBMove", P::MenuBar, "File", "Move ...", "Move the selected file(s) to a new folder", C::Move, "go-jump"},
      {"TBCopy", P::MenuBar, "File", "Copy ...", "Copy the selected file(s) to a new folder", C::Copy,
       "pictaro-copy-to"},
      {"TBDelete", P::MenuBar, "File", "Delete", "Delete the selected file(s)", C::Delete, "edit-delete"},
      {"TBEMail", P::MenuBar, "File", "E-Mail Image", "E-mails the selected file(s)", C::Email, "mail-message-new",
       K::Plain, true},
      {"TBAddToFavorites", P::MenuBar, "File", "Add to Favorites",
       "Add the selected file(s) to your current Favorites list", C::Favorites, "bookmark-new"},
      {"TBInfo", P::MenuBar, "File", "Information ...", "Show information on the current file", C::Info,
       "dialog-information"},
      {"TBExit", P::MenuBar, "File", "Exit", "Exits Browse", C::Exit, "application-exit", K::Plain, true},

      // Menu bar: "Edit" (also the toolbar's "Edit" drop-down and the context menu's "Edit Image").
      {"TBUndo", P::MenuBar, "Edit", "Undo Changes", "", C::Undo, "edit-undo"},
      {"TBCopyClip", P::MenuBar, "Edit", "Copy Image to Clipboard", "", C::CopyClip, "edit-copy"},
      {"TBRot270", P::MenuBar, "Edit/Rotate", "270", "", C::Rot270, "object-rotate-right"},
      {"TBRot180", P::MenuBar, "Edit/Rotate", "180", "", C::Rot180, "pictaro-rotate-180"},
      {"TBRot90", P::MenuBar, "Edit/Rotate", "90", "", C::Rot90, "object-rotate-left"},
      {"TBRotCustom", P::MenuBar, "Edit/Rotate", "Custom ...", "", C::RotCustom, ""},
      {"TBFlipHor", P::MenuBar, "Edit/Flip", "Horizontal", "", C::FlipHor, "object-flip-horizontal"},
      {"TBFlipVer", P::MenuBar, "Edit/Flip", "Vertical", "", C::FlipVer, "object-flip-vertical"},
      {"TBResize", P::MenuBar, "Edit", "Resize ...", "", C::Resize, "image-resize"},
      {"TBCrop", P::MenuBar, "Edit", "Crop ...", "", C::Crop, "image-crop"},
      {"TBAutoEqualize", P::MenuBar, "Edit/Color Adjust", "AutoEqualize", "", C::AutoEqualize, ""},
      {"TBAllColorAdjust", P::MenuBar, "Edit/Color Adjust", "All ...", "", C::AllColorAdjust, ""},
      {"TBEqualize", P::MenuBar, "Edit/Color Adjust", "Equalize ...", "", C::Equalize, ""},
      {"TBContrast", P::MenuBar, "Edit/Color Adjust", "Contrast ...", "", C::Contrast, ""},
      {"TBHSV", P::MenuBar, "Edit/Color Adjust", "HSV ...", "", C::HSV, ""},
      {"TBHSL", P::MenuBar, "Edit/Color Adjust", "HSL ...", "", C::HSL, ""},
      {"TBRGB", P::MenuBar, "Edit/Color Adjust", "RGB ...", "", C::RGB, ""},
      {"TBFFT", P::MenuBar, "Edit/Color Adjust", "FFT ...", "", C::FFT, ""},
      {"TBGamma", P::MenuBar, "Edit/Color Adjust", "Gamma ...", "", C::Gamma, ""},
      {"TBConvertto24bit", P::MenuBar, "Edit/Color Mode", "Convert to 24 bit", "", C::ConvertTo24Bit, ""},
      {"TBConverttogray", P::MenuBar, "Edit/Color Mode", "Convert to Gray", "", C::ConvertToGray, ""},
      {"TBConvertToBWOrdered", P::MenuBar, "Edit/Color Mode", "Convert to BW Ordered", "", C::ConvertToBWOrdered, ""},
      {"TBConvertToBWThreshold", P::MenuBar, "Edit/Color Mode", "Convert to BW Threshold", "", C::ConvertToBWThreshold,
       ""},
      {"TBConvertToBW_FloydSteinberg", P::MenuBar, "Edit/Color Mode", "Convert to BW FloydSteinberg", "",
       C::ConvertToBWFloydSteinberg, ""},
      {"TBNegative", P::MenuBar, "Edit/Effects", "Negative", "", C::Negative, ""},
      {"TBItem1", P::MenuBar, "Edit/Effects", "All Effects ...", "", C::AllEffects, ""},
      {"TBBumpMap", P::MenuBar, "Edit/Effects", "Bump Map ...", "", C::BumpMap, ""},
      {"TBLens", P::MenuBar, "Edit/Effects", "Lens ...", "", C::Lens, ""},
      {"TBWave", P::MenuBar, "Edit/Effects", "Wave ...", "", C::Wave, ""},
      {"TBMorph", P::MenuBar, "Edit/Effects", "Morph ...", "", C::Morph, ""},
      {"TBUserFilt", P::MenuBar, "Edit/Effects", "User Filter ...", "", C::UserFilt, ""},
      {"TBRemoveRedEye", P::MenuBar, "Edit", "Remove Red Eye ...", "", C::RemoveRedEye, "pictaro-red-eye", K::Plain,
       true},
      {"TBGetRGB", P::MenuBar, "Edit", "Get RGB Channels", "", C::GetRGB, "pictaro-rgb-channels"},

      // Menu bar: "Thumbnails".
      {"TBFName", P::MenuBar, "Thumbnails/File Sorting", "File Name", "", C::SortName, "", K::SortRadio, false, true},
      {"TBFType", P::MenuBar, "Thumbnails/File Sorting", "File Type", "", C::SortType, "", K::SortRadio},
      {"TBFDate", P::MenuBar, "Thumbnails/File Sorting", "File Date", "", C::SortDate, "", K::SortRadio},
      {"TBFSize", P::MenuBar, "Thumbnails/File Sorting", "File Size", "", C::SortSize, "", K::SortRadio},
      {"TBDescend", P::MenuBar, "Thumbnails/File Sorting", "Descending", "", C::Descend, "", K::Check, true},
      {"TBSizeSmall", P::MenuBar, "Thumbnails/Size", "Small", "", C::SizeSmall, "", K::SizeRadio, false, true},
      {"TBSizeMedium", P::MenuBar, "Thumbnails/Size", "Medium", "", C::SizeMedium, "", K::SizeRadio},
      {"TBSizeLarge", P::MenuBar, "Thumbnails/Size", "Large", "", C::SizeLarge, "", K::SizeRadio},
      {"TBRefresh", P::MenuBar, "Thumbnails", "Refresh", "", C::Refresh, "view-refresh", K::Plain, true, false, "F5"},
  };

  // Menu bar: "View", submenu "Zoom, %".
  for (const TFixedZoomItem& zoom : fixedZoomItems())
    items.push_back({zoom.name, P::MenuBar, "View/Zoom, %", zoom.caption, "", C::FixedZoom, ""});
  // Every fixed zoom entry carries C::FixedZoom, so once run() is called, only the QAction it
  // receives tells them apart. Custom is pushed after them and so ends the submenu.
  items.push_back({"TBCustomZoom", P::MenuBar, "View/Zoom, %", "Custom", "", C::CustomZoom, "", K::Plain, true});

  // Menu bar: the item "Help".
  items.push_back({"TBHelp", P::MenuBar, "", "Help", "Display Help contents", C::Help, ""});

  // The grid's context menu.
  const std::vector<TCommandItem> popup = {
      {"PopMultipleCopy", P::Popup, "", "Multiple Copy/Rename ...", "", C::MultipleCopy, "pictaro-multiple-copy"},
      {"PopSelectAll", P::Popup, "", "Select All", "", C::SelectAll, "edit-select-all"},
      {"PopFavorites", P::Popup, "", "Favorites", "", C::Favorites, "bookmark-new", K::Plain, true},
      {"PopDescription", P::Popup, "", "Description ...", "", C::Info, "dialog-information"},
      {"PopSaveAs", P::Popup, "", "Save As ...", "", C::SaveAs, "document-save-as", K::Plain, true},
      {"PopRename", P::Popup, "", "Rename ...", "", C::Rename, "edit-rename"},
      {"PopMove", P::Popup, "", "Move ...", "", C::Move, "go-jump"},
      {"PopCopy", P::Popup, "", "Copy ...", "", C::Copy, "pictaro-copy-to"},
      {"PopEmail", P::Popup, "", "E-Mail Image", "", C::Email, "mail-message-new"},
      {"PopDelete", P::Popup, "", "Delete", "", C::Delete, "edit-delete"},
      {"PopPrint", P::Popup, "", "Print", "", C::Print, "document-print", K::Plain, true},
      {"PopCopyClip", P::Popup, "", "Copy Image to Clipboard", "", C::CopyClip, "edit-copy"},
      {"PopEdit", P::Popup, "", "Edit Image", "", C::None, "image-edit", K::Plain, true},
  };
  // The context-menu items go last, after every menu-bar item, including the trailing "Help".
  items.insert(items.end(), popup.begin(), popup.end());
  // If two items shared a name, findCommandItem would return the earlier one.
  return items;
}

}  // namespace

// A function-local static, initialized once even under concurrent first calls (C++11). The vector
// is never changed afterwards, so references and pointers into it stay valid.
const std::vector<TCommandItem>& commandItems() {
  static const std::vector<TCommandItem> items = buildItems();
  return items;
}

// A linear, exact, case-sensitive scan over roughly a hundred items. It returns nullptr when no
// item has that name.
const TCommandItem* findCommandItem(std::string_view name) {
  const auto& items = commandItems();
  const auto it = std::find_if(items.begin(), items.end(), [&](const TCommandItem& i) { return i.name == name; });
  return it == items.end() ? nullptr : &*it;
}

// A fixed list of item names taken from the toolbar and context-menu entries above; each can be
// resolved with findCommandItem.
const std::vector<std::string_view>& imageCommandItems() {
  static const std::vector<std::string_view> names = {
      "ItemZoomIn",   "ItemZoomOut",  "ItemFullScr",    "ItemRename", "ItemCopy",    "ItemMove",
      "ItemEmail",    "ItemDelete",   "ItemFavorites",  "ItemInfo",   "ItemPrint",   "ItemEdit",
      "PopSelectAll", "PopFavorites", "PopDescription", "PopSaveAs",  "PopRename",   "PopMove",
      "PopCopy",      "PopEmail",     "PopDelete",      "PopPrint",   "PopCopyClip", "PopEdit"};
  return names;
}

const std::vector<std::string_view>& imageCommandMenus() {
  // Four menu names, kept apart from the item list.
  static const std::vector<std::string_view> names = {"TBEdit", "TBFile", "TBThumbnails", "TBView"};
  return names;
}

// Throws for C::None, for a handler that tests false, or for a command already registered. emplace
// never overwrites, so after add(Rename, h1) and add(Rename, h2), h2 throws and h1 stays.
void TCommandTable::add(TCommand command, TCommandHandler handler) {
  if (command == TCommand::None || !handler || !m_handlers.emplace(command, std::move(handler)).second)
    throw std::logic_error("a command has exactly one handler");
}

// C::None counts as available even though add refuses it, so items such as ItemSort, ItemEdit and
// PopEdit always pass this check.
bool TCommandTable::available(TCommand command) const {
  return command == TCommand::None || m_handlers.count(command) != 0;
}

// Returns false for an unregistered command, C::None included. Otherwise the handler receives
// sender unchanged, any exception it throws propagates, and true is returned once it finishes.
bool TCommandTable::run(TCommand command, QAction* sender) const {
  const auto it = m_handlers.find(command);
  if (it == m_handlers.end()) return false;
  it->second(sender);
  return true;
}

}  // namespace pictaro
