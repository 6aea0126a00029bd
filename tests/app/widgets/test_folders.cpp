// The drive box and the folder list: which volumes are listed and which one holds a path, the
// folders shown (no files, no hidden folders, case ignored in the order), the one Change per
// real folder change whatever caused it, and the two widgets following each other.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"

namespace pictaro {
namespace {

constexpr int kTimeout = 20000;

TEST(VolumeRootFor, LongestRootEndingAtASeparator) {
  const QStringList roots = {"/", "/mnt", "/mnt/data", "/home/", "/media/usb stick"};
  const struct {
    const char* path;
    const char* root;
  } cases[] = {
      {"/", "/"},
      {"/etc/fstab", "/"},
      {"/mnt", "/mnt"},
      {"/mnt/", "/mnt"},
      {"/mnt/data", "/mnt/data"},
      {"/mnt/data/photos/2024", "/mnt/data"},
      {"/mnt/database", "/mnt"},  // a prefix that stops inside a name is no match
      {"/mnt/dat", "/mnt"},
      {"/homework", "/"},
      {"/home/ann", "/home"},  // the root's own trailing separator does not matter
      {"/media/usb stick/DCIM", "/media/usb stick"},
      {"/mnt/data/../x", "/mnt"},
      {"relative/path", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(volumeRootFor(c.path, roots), c.root) << c.path;
  EXPECT_EQ(volumeRootFor("/mnt/data/x", {"/mnt/data"}), "/mnt/data");
  EXPECT_EQ(volumeRootFor("/home/x", {"/mnt/data"}), "");
  EXPECT_EQ(volumeRootFor("/x", {}), "");
}

TEST(PseudoVolumes, KernelAndSystemMountsLeftOut) {
  EXPECT_TRUE(isPseudoVolume("/proc", "proc"));
  EXPECT_TRUE(isPseudoVolume("/sys/fs/cgroup/cpu", "cgroup"));
  EXPECT_TRUE(isPseudoVolume("/dev/pts", "devpts"));
  EXPECT_TRUE(isPseudoVolume("/run/user/1000", "tmpfs"));
  EXPECT_TRUE(isPseudoVolume("/dev/shm", "tmpfs"));
  EXPECT_FALSE(isPseudoVolume("/tmp", "tmpfs"));  // a RAM drive the user browses
  EXPECT_FALSE(isPseudoVolume("/", "overlay"));
  EXPECT_FALSE(isPseudoVolume("/", "tmpfs"));
  EXPECT_FALSE(isPseudoVolume("/mnt/data", "ext4"));
  EXPECT_FALSE(isPseudoVolume("/running", "ext4"));  // "/run" is a folder, not a prefix
}

TEST(DriveCombo, ListsTheMachinesRootSortedByRoot) {
  TDriveCombo combo;
  const QStringList roots = combo.Roots();
  ASSERT_TRUE(roots.contains("/"));
  QStringList sorted = roots;
  sorted.sort();
  EXPECT_EQ(roots, sorted);
  for (const QString& root : roots) EXPECT_FALSE(isPseudoVolume(root, QString())) << root.toStdString();
  const int slash = combo.findData("/");
  EXPECT_TRUE(combo.itemText(slash).endsWith(" (/)")) << combo.itemText(slash).toStdString();
  combo.SetDrive(QDir::homePath());
  EXPECT_EQ(combo.Drive(), volumeRootFor(QDir::homePath(), roots));
}

TEST(DriveCombo, SetDriveRefreshAndTheChangeSignal) {
  TDriveCombo combo;
  combo.SetVolumes({{"data", "/mnt/data"}, {"", "/"}, {"backup", "/mnt/backup/"}});
  EXPECT_EQ(combo.Roots(), QStringList({"/", "/mnt/backup", "/mnt/data"}));
  EXPECT_EQ(combo.itemText(0), "/ (/)");
  EXPECT_EQ(combo.itemText(2), "data (/mnt/data)");
  EXPECT_EQ(combo.Drive(), "/");

  QSignalSpy spy(&combo, &TDriveCombo::DriveChange);
  combo.SetDrive("/mnt/data/photos");
  EXPECT_EQ(combo.Drive(), "/mnt/data");
  combo.SetDrive("/mnt/data");  // same volume: no second report
  combo.SetDrive("relative");   // held by no volume: choice stays
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toString(), "/mnt/data");

  // The chosen volume survives a re-read that still lists it, whatever moved around it.
  combo.SetVolumes({{"", "/"}, {"cam", "/media/cam"}, {"data", "/mnt/data"}});
  EXPECT_EQ(combo.Drive(), "/mnt/data");
  EXPECT_EQ(spy.count(), 1);
  // Once it is gone, the volume that holds its root takes over, and that is a change.
  combo.SetVolumes({{"", "/"}, {"cam", "/media/cam"}});
  EXPECT_EQ(combo.Drive(), "/");
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[1][0].toString(), "/");

  // The user's pick with the keyboard.
  combo.setFocus();
  QTest::keyClick(&combo, Qt::Key_Down);
  EXPECT_EQ(combo.Drive(), "/media/cam");
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy[2][0].toString(), "/media/cam");
}

// A scratch tree:
//   alpha/  Beta/  charlie/  .hidden/inner/  file.txt  deep/a/b/c/d/e/  vol/inside/  sibling/
class FolderTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_temp.isValid());
    m_base = QDir::cleanPath(m_temp.path());
    QDir base(m_base);
    for (const char* path : {"alpha", "Beta", "charlie", ".hidden/inner", "deep/a/b/c/d/e", "vol/inside", "sibling"}) {
      ASSERT_TRUE(base.mkpath(path));
    }
    QFile file(base.filePath("file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QString path(const QString& relative) const { return m_base + "/" + relative; }

  // Waits until the tree shows exactly `expected` under `folder`, in that order: the model reads
  // folders on a worker thread and sorts them on a later turn of the event loop. Returns what
  // was shown last, for the failure message.
  static QStringList waitShown(TDirectoryTreeView& tree, const QString& folder, const QStringList& expected) {
    QFileSystemModel* model = tree.FileSystemModel();
    QStringList names;
    (void)QTest::qWaitFor(
        [&] {
          const QModelIndex parent = model->index(folder);
          names.clear();
          for (int row = 0; row < model->rowCount(parent); ++row) {
            if (!tree.isRowHidden(row, parent)) names << model->index(row, 0, parent).data().toString();
          }
          return names == expected;
        },
        kTimeout);
    return names;
  }

  QTemporaryDir m_temp;
  QString m_base;
};

const QStringList kBaseFolders = {"alpha", "Beta", "charlie", "deep", "sibling", "vol"};

TEST_F(FolderTreeTest, ShowsFoldersOnlyWithoutHiddenOnesCaseIgnored) {
  TDirectoryTreeView tree;
  ASSERT_TRUE(tree.SetDirectory(m_base));
  EXPECT_EQ(waitShown(tree, m_base, kBaseFolders), kBaseFolders);
  EXPECT_TRUE(tree.isHeaderHidden());
}

TEST_F(FolderTreeTest, SetDirectorySelectsAndReportsOnce) {
  TDirectoryTreeView tree;
  tree.resize(160, 120);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  QSignalSpy spy(&tree, &TDirectoryTreeView::Change);
  const QString deep = path("deep/a/b/c/d/e");

  ASSERT_TRUE(tree.SetDirectory(deep + "/"));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toString(), deep);
  EXPECT_EQ(tree.Directory(), deep);
  QFileSystemModel* model = tree.FileSystemModel();
  const QModelIndex index = model->index(deep);
  EXPECT_EQ(tree.currentIndex(), index);
  EXPECT_TRUE(tree.selectionModel()->isSelected(index));
  EXPECT_TRUE(tree.isExpanded(model->index(path("deep/a/b/c/d"))));
  EXPECT_TRUE(tree.isExpanded(model->index(m_base)));
  // Still in view, name and all, once the folders around it have been read in and sorted.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return model->rowCount(model->index(m_base)) == 6 &&
               tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()).topLeft());
      },
      kTimeout))
      << tree.visualRect(tree.currentIndex()).x() << "," << tree.visualRect(tree.currentIndex()).y();
  EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);

  // The current folder again, or no folder to show: nothing happens.
  EXPECT_TRUE(tree.SetDirectory(deep));
  EXPECT_TRUE(tree.SetDirectory(path("deep/a/b/c/d/e/../e")));
  for (const QString& bad : {path("missing"), path("file.txt"), path(".hidden"), path(".hidden/inner"), QString()}) {
    EXPECT_FALSE(tree.SetDirectory(bad)) << bad.toStdString();
  }
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(tree.Directory(), deep);
  EXPECT_EQ(tree.currentIndex(), index);

  ASSERT_TRUE(tree.SetDirectory("/"));
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[1][0].toString(), "/");
  EXPECT_EQ(tree.Directory(), "/");
}

TEST_F(FolderTreeTest, ClicksAndArrowKeysChangeTheFolder) {
  TDirectoryTreeView tree;
  tree.resize(300, 400);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  ASSERT_TRUE(tree.SetDirectory(path("Beta")));
  ASSERT_EQ(waitShown(tree, m_base, kBaseFolders), kBaseFolders);
  tree.setFocus();
  QSignalSpy spy(&tree, &TDirectoryTreeView::Change);

  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(tree.Directory(), path("charlie"));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toString(), path("charlie"));
  QTest::keyClick(&tree, Qt::Key_Up);
  QTest::keyClick(&tree, Qt::Key_Up);
  EXPECT_EQ(tree.Directory(), path("alpha"));
  EXPECT_EQ(spy.count(), 3);

  const QModelIndex sibling = tree.FileSystemModel()->index(path("sibling"));
  tree.scrollTo(sibling);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(sibling).center());
  EXPECT_EQ(tree.Directory(), path("sibling"));
  ASSERT_EQ(spy.count(), 4);
  EXPECT_EQ(spy[3][0].toString(), path("sibling"));
}

TEST_F(FolderTreeTest, LinkedDriveBoxAndFolderListFollowEachOther) {
  TDriveCombo combo;
  combo.SetVolumes({{"", "/"}, {"vol", path("vol")}});
  TDirectoryTreeView tree;
  tree.SetDriveCombo(&combo);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  EXPECT_EQ(combo.Drive(), "/");
  QSignalSpy changes(&tree, &TDirectoryTreeView::Change);
  QSignalSpy drives(&combo, &TDriveCombo::DriveChange);

  // A folder on the other volume moves the list to it and chooses it in the box, once each.
  ASSERT_TRUE(tree.SetDirectory(path("vol/inside")));
  EXPECT_EQ(combo.Drive(), path("vol"));
  EXPECT_EQ(tree.Root(), path("vol"));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(drives.count(), 1);
  // Only the volume's root is shown at the top, not the folders read in beside it.
  QFileSystemModel* model = tree.FileSystemModel();
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(m_base)) == 6; }, kTimeout));
  EXPECT_EQ(waitShown(tree, m_base, {"vol"}), QStringList{"vol"});

  ASSERT_TRUE(tree.SetDirectory(path("alpha")));
  EXPECT_EQ(combo.Drive(), "/");
  EXPECT_EQ(tree.Root(), "/");
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(drives.count(), 2);
  // Folders hidden beside the old root are back.
  EXPECT_EQ(waitShown(tree, m_base, kBaseFolders), kBaseFolders);

  // The user chooses a drive: the list shows its root as the current folder.
  combo.setCurrentIndex(combo.findData(path("vol")));
  EXPECT_EQ(tree.Directory(), path("vol"));
  EXPECT_EQ(tree.Root(), path("vol"));
  ASSERT_EQ(changes.count(), 3);
  EXPECT_EQ(changes[2][0].toString(), path("vol"));

  // So does a drive chosen by the program.
  combo.SetDrive("/etc");
  EXPECT_EQ(tree.Directory(), "/");
  ASSERT_EQ(changes.count(), 4);
  EXPECT_EQ(changes[3][0].toString(), "/");
  EXPECT_EQ(drives.count(), 4);
}

}  // namespace
}  // namespace pictaro
