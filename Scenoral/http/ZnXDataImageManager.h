#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>

// The pictures that data-source cells name. A picture cell holds a key
// "##{uuid}##"; the store keeps the picture under it for the run. Tables
// and columns are found by name and title in the data-source registry. GUI
// thread only.
class ZnXDataImageManager : public QObject {
  Q_OBJECT

 public:
  // Alignment the store gives the pictures it makes.
  static constexpr int kDefaultAlign = 4;

  static ZnXDataImageManager* instance();

  // A record of the pixmap with that alignment, its PNG data filled in and
  // no display size yet.
  static ZnCG_NS::ImageInfo makeImageInfo(const QPixmap& pixmap, int align);

  // Stores the pixmap under a new key and returns the key. A size with a
  // zero side takes the size of the column's first stored picture, or the
  // pixmap's own.
  QString addImage(const QString& table, const QString& title, const QPixmap& pixmap,
                   const QSize& size);
  // Stores a copy of info under key, sized like the column's pictures.
  void setImage(const QString& table, const QString& title, const QString& key,
                const ZnCG_NS::ImageInfo& info);
  bool getImage(const QString& key, ZnCG_NS::ImageInfo& out) const;
  // The first stored picture that a cell of the column names, row by row.
  bool findImage(const QString& table, const QString& title, ZnCG_NS::ImageInfo& out) const;
  QSize imageSize(const QString& table, const QString& title, const ZnCG_NS::ImageInfo& info) const;
  // Cell text to picture for every stored picture the columns name.
  std::map<QString, ZnCG_NS::ImageInfo> getImages(const QString& table,
                                                  const QStringList& titles) const;
  void removeImage(const QString& key);
  // Drops every picture a cell of the table names; a table without a picture
  // column names none. Emits nothing.
  void removeTableImages(const QString& table);

 signals:
  void update();

 private:
  ZnXDataImageManager() = default;

  QMap<QString, ZnCG_NS::ImageInfo> images_;
};
