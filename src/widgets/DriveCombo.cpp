/*
 * Lists mounted volumes in a combo box; each item shows a name and a root path and carries the
 * cleaned root as its data. mountedVolumes collects the QStorageInfo volumes, drops pseudo file
 * systems and repeated roots, adds "/" when it is missing, and sorts by root. volumeRootFor maps
 * an absolute path to the longest listed root that contains it, and SetDrive uses it to pick an
 * item. DriveChange is emitted only when the chosen root differs from the last one reported, and
 * never during a rebuild.
 */
#include "widgets/DriveCombo.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>

namespace pictaro {

namespace {

QString cleanRoot(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

// The separator test stops "/mnt/ab" from counting as inside "/mnt/a".
bool isUnder(const QString& path, const QString& folder) {
  return path.startsWith(folder + QLatin1Char('/')) || path == folder;
}

// Example: a volume named "Data" at "/mnt/data" reads "Data (/mnt/data)"; a volume without a name
// shows its root twice.
QString entryText(const TVolume& volume) {
  const QString name = volume.name.isEmpty() ? volume.root : volume.name;
  return name + QStringLiteral(" (") + volume.root + QLatin1Char(')');
}

}  // namespace

QString volumeRootFor(const QString& path, const QStringList& roots) {
  const QString clean = cleanRoot(path);
  // A relative path matches no root and gives an empty result.
  if (!clean.startsWith(QLatin1Char('/'))) return {};
  QString best;
  for (const QString& candidate : roots) {
    const QString root = cleanRoot(candidate);
    // "/" is the one root that already ends in the separator.
    const bool holds = root == QLatin1String("/") ? true : isUnder(clean, root);
    // Example: "/home/me" with the roots "/" and "/home" gives "/home".
    if (holds && root.size() > best.size()) best = root;
  }
  return best;
}

bool isPseudoVolume(const QString& root, const QString& fileSystemType) {
  if (root == QLatin1String("/")) return false;
  static const QStringList kPseudoTypes = {
      QStringLiteral("proc"),        QStringLiteral("sysfs"),       QStringLiteral("devpts"),
      QStringLiteral("devtmpfs"),    QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
      QStringLiteral("securityfs"),  QStringLiteral("pstore"),      QStringLiteral("debugfs"),
      QStringLiteral("tracefs"),     QStringLiteral("configfs"),    QStringLiteral("fusectl"),
      QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),   QStringLiteral("bpf"),
      QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),      QStringLiteral("efivarfs"),
      QStringLiteral("rpc_pipefs"),  QStringLiteral("nsfs"),        QStringLiteral("selinuxfs"),
      QStringLiteral("ramfs"),       QStringLiteral("fuse.portal"), QStringLiteral("fuse.gvfsd-fuse")};
  if (kPseudoTypes.contains(fileSystemType)) return true;
  // A tmpfs the user made (/tmp, /mnt/ram) is a RAM drive worth browsing; the system's own live
  // under these folders, as do the read-only images of snap packages.
  static const QStringList kSystemFolders = {QStringLiteral("/run"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                                             QStringLiteral("/proc"), QStringLiteral("/snap")};
  const QString clean = cleanRoot(root);
  return std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                     [&](const QString& folder) { return isUnder(clean, folder); });
}

std::vector<TVolume> mountedVolumes() {
  std::vector<TVolume> volumes;
  bool haveRoot = false;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    // Invalid or not-ready mounts are skipped before their type is looked at.
    if (!info.isValid() || !info.isReady()) continue;
    const QString root = cleanRoot(info.rootPath());
    if (isPseudoVolume(root, QString::fromLocal8Bit(info.fileSystemType()))) continue;
    // A folder mounted twice (bind mounts, stacked mounts) is one place to browse.
    if (std::any_of(volumes.begin(), volumes.end(), [&](const TVolume& v) { return v.root == root; })) continue;
    haveRoot = haveRoot || root == QLatin1String("/");
    volumes.push_back({info.name(), root});
  }
  // Guarantees a "/" item even when it was filtered out or not reported.
  if (!haveRoot) volumes.push_back({QStorageInfo::root().name(), QStringLiteral("/")});
  std::sort(volumes.begin(), volumes.end(), [](const TVolume& a, const TVolume& b) { return a.root < b.root; });
  return volumes;
}

TDriveCombo::TDriveCombo(QWidget* parent) : QComboBox(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(this, &QComboBox::currentIndexChanged, this, &TDriveCombo::onCurrentIndexChanged);
  Refresh();
}

QString TDriveCombo::Drive() const { return currentData().toString(); }

QStringList TDriveCombo::Roots() const {
  QStringList roots;
  for (int i = 0; i < count(); ++i) roots << itemData(i).toString();
  return roots;
}

void TDriveCombo::SetDrive(const QString& anyPath) {
  const QString root = volumeRootFor(anyPath, Roots());
  if (root.isEmpty()) return;
  setCurrentIndex(findData(root));
}

void TDriveCombo::Refresh() { SetVolumes(mountedVolumes()); }

void TDriveCombo::SetVolumes(std::vector<TVolume> volumes) {
  // Roots are cleaned and sorted the same way mountedVolumes does it, so findData and
  // volumeRootFor compare them with cleaned paths.
  for (TVolume& volume : volumes) volume.root = cleanRoot(volume.root);
  std::sort(volumes.begin(), volumes.end(), [](const TVolume& a, const TVolume& b) { return a.root < b.root; });
  const QString previous = Drive();
  // The intermediate indices of the rebuild are no choice of anyone's.
  m_rebuilding = true;
  clear();
  for (const TVolume& volume : volumes) addItem(entryText(volume), volume.root);
  m_rebuilding = false;
  QStringList roots = Roots();
  // Keeps the volume that holds the previous choice if one is still listed; otherwise takes "/" or
  // the first root. With an empty list, findData returns -1 and nothing is selected.
  QString keep = previous.isEmpty() ? QString() : volumeRootFor(previous, roots);
  if (keep.isEmpty() && !roots.isEmpty()) keep = roots.contains(QStringLiteral("/")) ? QStringLiteral("/") : roots[0];
  setCurrentIndex(findData(keep));
  // setCurrentIndex stays silent when the rebuild left the same index current.
  onCurrentIndexChanged();
}

void TDriveCombo::onCurrentIndexChanged() {
  // Index changes made by clear() and addItem() are ignored; SetVolumes reports the result itself
  // afterwards.
  if (m_rebuilding) return;
  const QString root = Drive();
  // Compared against the last reported root, so the explicit call in SetVolumes emits nothing when
  // the drive is unchanged.
  if (root == m_drive) return;
  m_drive = root;
  emit DriveChange(root);
}

}  // namespace pictaro
