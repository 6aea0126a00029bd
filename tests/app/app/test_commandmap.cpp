// The command table the main window is built from: names unique, every image command and menu
// present, every toolbar item with caption and hint, every icon one we ship; and the table of
// handlers the subsystems register into.

#include <gtest/gtest.h>

#include <QAction>
#include <QString>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "app/CommandMap.h"
#include "shell/Icons.h"

namespace pictaro {
namespace {

// Each name must be new to the set, so a duplicate fails at its second occurrence. Every item
// needs a caption, but only toolbar items need a hint. findCommandItem returns nullptr for a name
// it does not know.
TEST(CommandMap, NamesAreUniqueAndImageCommandsExist) {
  std::set<std::string_view> names;
  for (const TCommandItem& item : commandItems()) {
    EXPECT_TRUE(names.insert(item.name).second) << item.name;
    EXPECT_FALSE(item.caption.empty()) << item.name;
    if (item.place == TItemPlace::Toolbar) {
      EXPECT_FALSE(item.hint.empty()) << item.name;
    }
  }
  for (const std::string_view name : imageCommandItems()) EXPECT_NE(findCommandItem(name), nullptr) << name;
  EXPECT_EQ(findCommandItem("NoSuchItem"), nullptr);
}

// Pairs of menu, popup and toolbar items that must resolve to the same TCommand, so that one
// registered handler serves both items of a pair.
TEST(CommandMap, ItemsSharingAHandlerShareTheCommand) {
  struct Twins {
    const char* a;
    const char* b;
  };
  for (const Twins& t : {Twins{"ItemMove", "PopMove"}, Twins{"ItemInfo", "PopDescription"},
                         Twins{"ItemFavorites", "TBAddToFavorites"}, Twins{"ItemFSize", "TBFSize"},
                         Twins{"ItemExit", "TBExit"}, Twins{"ItemHelp", "TBHelp"}, Twins{"PopSaveAs", "TBSaveAs"}}) {
    SCOPED_TRACE(t.a);
    EXPECT_EQ(findCommandItem(t.a)->command, findCommandItem(t.b)->command);
  }
}

// Items without an icon are skipped; each other icon name must appear in shippedIconNames,
// compared as a QString.
TEST(CommandMap, EveryIconIsShipped) {
  const auto& shipped = shippedIconNames();
  for (const TCommandItem& item : commandItems()) {
    if (item.icon.empty()) continue;
    // The explicit length is passed because a string_view need not end in a null character.
    const QString icon = QString::fromUtf8(item.icon.data(), static_cast<int>(item.icon.size()));
    EXPECT_NE(std::find(shipped.begin(), shipped.end(), icon), shipped.end()) << item.name << " " << item.icon;
  }
}

// Exactly nine items use FixedZoom, and each one's name is "TB" plus its caption, so a caption of
// 75 belongs to the item TB75.
TEST(CommandMap, FixedZoomItemsAndTheF5Shortcut) {
  int fixed = 0;
  for (const TCommandItem& item : commandItems())
    if (item.command == TCommand::FixedZoom) {
      ++fixed;
      EXPECT_EQ(item.name, "TB" + std::string(item.caption));
    }
  EXPECT_EQ(fixed, 9);
  EXPECT_EQ(findCommandItem("TBRefresh")->shortcut, "F5");
  EXPECT_EQ(findCommandItem("TBRefresh")->menu, "Thumbnails");
}

// add throws std::logic_error for a second handler of the same command, for TCommand::None and for
// a null handler. available is true for None and for registered commands. run returns false for an
// unregistered command and passes its sender on to the handler.
TEST(CommandTable, ACommandRunsItsOneHandlerAndOnlyRegisteredOnesAreAvailable) {
  TCommandTable table;
  std::vector<std::string> ran;
  table.add(TCommand::Save, [&](QAction*) { ran.push_back("save"); });
  table.add(TCommand::FixedZoom, [&](QAction* sender) { ran.push_back(sender ? "zoom from item" : "zoom"); });
  EXPECT_THROW(table.add(TCommand::Save, [](QAction*) {}), std::logic_error);
  EXPECT_THROW(table.add(TCommand::None, [](QAction*) {}), std::logic_error);
  EXPECT_THROW(table.add(TCommand::Undo, nullptr), std::logic_error);

  EXPECT_TRUE(table.available(TCommand::Save));
  EXPECT_TRUE(table.available(TCommand::None));  // opens a menu
  EXPECT_FALSE(table.available(TCommand::Rename));
  EXPECT_TRUE(table.run(TCommand::Save, nullptr));
  EXPECT_FALSE(table.run(TCommand::Rename, nullptr));
  QAction item;
  EXPECT_TRUE(table.run(TCommand::FixedZoom, &item));
  // Only the two successful runs are recorded: the rejected adds and the run of Rename leave no
  // entry.
  EXPECT_EQ(ran, (std::vector<std::string>{"save", "zoom from item"}));
}

}  // namespace
}  // namespace pictaro
