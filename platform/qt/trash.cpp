// The desktop's Trash as freedesktop.org lays it out, through Qt's own
// implementation: the home trash for a file on the home's file system, the
// top directory's trash for one elsewhere.
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include "platform/file_system.h"

namespace platform {
namespace {

bool IsWritableDirectory(const QString& path) {
  QFileInfo info(path);
  return info.isDir() && !info.isSymLink() && info.isWritable();
}

}  // namespace

bool CanMoveToTrash(const std::string& path) {
  QStorageInfo volume(QString::fromStdString(path));
  if (!volume.isValid()) return false;
  QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  QDir().mkpath(data_home);
  if (volume == QStorageInfo(data_home)) return true;
  // Elsewhere the volume's own: .Trash/UID below a shared .Trash, or a
  // .Trash-UID that can be made in its top directory.
  QString top = volume.rootPath();
  QString uid = QString::number(::getuid());
  return IsWritableDirectory(top + "/.Trash/" + uid) ||
         IsWritableDirectory(top + "/.Trash-" + uid) || IsWritableDirectory(top);
}

bool MoveToTrash(const std::string& path) {
  return QFile::moveToTrash(QString::fromStdString(path));
}

}  // namespace platform
