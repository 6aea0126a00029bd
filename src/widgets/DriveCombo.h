#pragma once
// TDriveCombo: the drive box above the folder list. It lists the mounted volumes the user can
// browse, each as "name (root)" (the root stands in for a missing name), sorted by root path.
//
// DriveChange(root) is raised once whenever the chosen volume changes, whoever changed it: the
// user picking an entry, SetDrive, or Refresh when the chosen volume went away. It is never
// raised when the choice stays the same. One signal for every change keeps a linked folder list
// in step however the box was moved; the folder list recognises the changes it made itself.
// Interface thread only.

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <vector>

namespace pictaro {

// One entry of the drive box. `name` may be empty.
struct TVolume {
  QString name;
  QString root;
};

// The root among `roots` that holds `path`: the longest root that equals the path or is followed
// in it by a separator ("/mnt/data" holds "/mnt/data/x", not "/mnt/database"). Empty when none
// does. Both sides are compared in clean absolute form, so trailing separators do not matter.
QString volumeRootFor(const QString& path, const QStringList& roots);

// True for mounts that hold no user files (kernel and runtime file systems, RAM disks of the
// system under /run, /sys, /dev, /proc, snap images). "/" is never one of them.
bool isPseudoVolume(const QString& root, const QString& fileSystemType);

// The volumes of this machine as the drive box lists them: valid, ready, no pseudo file systems,
// "/" always present; sorted by root.
std::vector<TVolume> mountedVolumes();

class TDriveCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit TDriveCombo(QWidget* parent = nullptr);

  // Root path of the chosen volume; empty only while the list is empty.
  QString Drive() const;
  // Chooses the volume that holds `anyPath` (see volumeRootFor). A path no listed volume holds
  // leaves the choice alone.
  void SetDrive(const QString& anyPath);
  // Reads the mounted volumes again. The choice is kept while its volume is still mounted;
  // otherwise the volume that now holds the old root is chosen.
  void Refresh();

  // Replaces the list with `volumes` (sorted here), keeping the choice as Refresh does. Refresh
  // feeds it the machine's volumes; tests feed it a made-up list.
  void SetVolumes(std::vector<TVolume> volumes);
  // Root paths of the listed volumes, in list order.
  QStringList Roots() const;

 signals:
  void DriveChange(const QString& root);

 private:
  void onCurrentIndexChanged();

  QString m_drive;  // the root DriveChange last reported
  bool m_rebuilding = false;
};

}  // namespace pictaro
