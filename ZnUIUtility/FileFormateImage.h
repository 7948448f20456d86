#pragma once

#include <QIcon>
#include <QString>
#include <map>
#include <utility>

#include "ZnUIUtility_global.h"

// Process-wide table of the object tree's icons, read from
// "Resources/treewidget" in the application directory.
class ZNUIUTILITY_EXPORT FileFormateImage {
 public:
  // Built on first use: the application object must exist by then.
  static FileFormateImage& instance();

  QIcon imageResource(const QString& key) const;
  QString imageResourceName(const QString& key) const;

  FileFormateImage(const FileFormateImage&) = default;
  FileFormateImage& operator=(const FileFormateImage&) = default;

 protected:
  FileFormateImage();
  ~FileFormateImage() = default;

 private:
  using Entry = std::pair<QIcon, QString>;
  const Entry& _imageResource(const QString& key) const;

  std::map<QString, Entry> m_images;
};
