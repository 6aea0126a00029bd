// The drive box and the folder list: which volumes are listed and which one holds a path, the
// folders shown (no files, no hidden folders, case ignored in the order), the one Change per
// real folder change whatever caused it, the two widgets following each other, and the folder
// model reading folders only, and only when asked.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"
#include "widgets/FolderModel.h"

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
    TFolderModel* model = tree.FileSystemModel();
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
  TFolderModel* model = tree.FileSystemModel();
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
  TFolderModel* model = tree.FileSystemModel();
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

// A folder of many files and a few subfolders: only the subfolders are listed, in the list's
// order; what lies below them is not read until they are expanded, and a folder without
// subfolders shows no expander where the file system tells it without reading the folder.
int row(const QStringList& names, const char* name) { return static_cast<int>(names.indexOf(name)); }

TEST(FolderModel, ListsOnlyFoldersAndReadsThemWhenAsked) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString base = QDir::cleanPath(temp.path()) + "/many";
  QDir dir;
  for (const char* sub : {"many/Beta", "many/alpha", "many/Photos1/inner", "many/.cache/x", "many/zeta"})
    ASSERT_TRUE(dir.mkpath(temp.filePath(sub)));
  for (int i = 0; i < 3000; ++i) {
    QFile f(QStringLiteral("%1/img_%2.jpg").arg(base).arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(base + "/zeta", base + "/link-to-zeta"));
  ASSERT_TRUE(QFile::link(base + "/nowhere", base + "/dangling"));
  ASSERT_TRUE(QFile::link(base + "/img_1.jpg", base + "/link-to-file"));

  const QStringList expected = {"alpha", "Beta", "link-to-zeta", "Photos1", "zeta"};
  TFolderModel model;
  const QModelIndex many = model.index(base);
  ASSERT_TRUE(many.isValid());
  EXPECT_EQ(model.filePath(many), base);
  EXPECT_TRUE(model.canFetchMore(many));  // found without reading it
  EXPECT_EQ(model.rowCount(many), 0);
  model.fetchMore(many);
  QStringList names;
  for (int row = 0; row < model.rowCount(many); ++row) names << model.index(row, 0, many).data().toString();
  EXPECT_EQ(names, expected);
  EXPECT_EQ(model.index(base + "/Photos1").data(TFolderModel::FilePathRole).toString(), base + "/Photos1");
  EXPECT_FALSE(model.index(base + "/.cache").isValid());
  EXPECT_FALSE(model.index(base + "/img_1.jpg").isValid());

  const QModelIndex photos1 = model.index(row(expected, "Photos1"), 0, many);
  EXPECT_TRUE(model.canFetchMore(photos1));
  EXPECT_TRUE(model.hasChildren(photos1));
  model.fetchMore(photos1);
  EXPECT_EQ(model.rowCount(photos1), 1);
  // Told without reading the folder; where the file system counts subfolder links (tmpfs and
  // ext4 do, as under the test's temporary folder) a leaf shows no expander.
  const QModelIndex zeta = model.index(row(expected, "zeta"), 0, many);
  const bool leafKnown =
      QStorageInfo(base).fileSystemType().startsWith("ext") || QStorageInfo(base).fileSystemType() == "tmpfs";
  if (leafKnown) EXPECT_FALSE(model.hasChildren(zeta));
  EXPECT_TRUE(model.canFetchMore(zeta));

  // Folders made and removed since: a refresh inserts and removes just those rows.
  ASSERT_TRUE(dir.mkpath(base + "/charlie"));
  ASSERT_TRUE(QDir(base + "/Beta").removeRecursively());
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  model.refresh(many);
  names.clear();
  for (int row = 0; row < model.rowCount(many); ++row) names << model.index(row, 0, many).data().toString();
  EXPECT_EQ(names, QStringList({"alpha", "charlie", "link-to-zeta", "Photos1", "zeta"}));
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(model.rowCount(model.index(base + "/Photos1")), 1);  // what was read below stays
  EXPECT_EQ(model.parent(model.index(base + "/zeta")), many);
}

// Names that sort differently by byte, by case or by number keep the order the platform's own
// file-system model gives them.
TEST(FolderModel, SortsLikeThePlatformModel) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString base = QDir::cleanPath(temp.path());
  for (const char* name :
       {"photos10", "photos9", "Photos1", "b", "A", "_x", "x_", "2024-01", "2024-1", "\xC3\xA9t\xC3\xA9", "e"})
    ASSERT_TRUE(QDir(base).mkdir(QString::fromUtf8(name)));
  QStringList ours;
  for (const QString& name : TFolderModel::readSubfolders(base)) ours << name;
  ASSERT_EQ(ours.size(), 11);

  // The platform's model reads on a thread of its own and sorts a turn later: wait for it to
  // show the same list, and show what it had when it never does.
  QFileSystemModel platform;
  platform.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
  platform.setRootPath(base);
  platform.sort(0, Qt::AscendingOrder);
  QStringList theirs;
  (void)QTest::qWaitFor(
      [&] {
        const QModelIndex parent = platform.index(base);
        theirs.clear();
        for (int row = 0; row < platform.rowCount(parent); ++row)
          theirs << platform.index(row, 0, parent).data().toString();
        return theirs == ours;
      },
      kTimeout);
  EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace pictaro
