#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QUuid>

class QFile;
class QJsonObject;
class ZnCG;

// The project file: the engine's template container with a document of the
// project's pages, written by the editor with the media of those pages from
// the engine's media pool.
class ZnProjectFile {
 public:
  enum ReadResult { ReadOk = 0, ReadMissing = -1, ReadIncompatible = -2 };

  // The document of a project file (the whole file when it is no container).
  // ReadIncompatible: no document with a "width".
  static int ReadDocument(QFile* file, QJsonObject& document);

  // Writes the pages in their order atomically: on any failure the file on
  // disk stays as it was and error holds the message to show. A page that
  // was never drawn has no picture of its own; it keeps the one it was
  // stored with, in storedPictures by page identity ("CG_TempletImage"
  // text).
  static bool Save(const QString& path, const QList<ZnCG*>& pages, const QSize& size, int fps,
                   const QString& version, QString& error,
                   const QHash<QUuid, QByteArray>& storedPictures = {});
};
