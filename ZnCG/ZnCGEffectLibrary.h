#pragma once

#include "ZnCG_global.h"

#include <platform/ProcessObject.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class QStandardItemModel;

// The effect library: the table "effect" of "zncg.db" and the list model of
// the built-in presets and the stored effects. The engine's settings make it
// at start-up and hand its operations on; the animations and the effect
// editor use it directly. GUI thread only, like the database connection.
class ZNCG_EXPORT ZnCGEffectLibrary {
 public:
  static constexpr int kEffectIdRole = Qt::UserRole + 1;     // 257
  static constexpr int kEffectGroupRole = Qt::UserRole + 2;  // 258

  // What the repair of rows without an id did.
  struct Repair {
    int givenId = 0;     // keyframe effects now stored under a fresh id
    int removed = 0;     // rows that held no stored effect, deleted
    QString backupPath;  // the file as it was; empty when nothing was changed
  };

  // Made on first use: opens the database and fills the model.
  static ZnCGEffectLibrary& instance();

  QStandardItemModel* GetEffectModel() const { return effectModel_.get(); }
  bool AddEffectToDB(const QString& id, const QString& name, const QString& group,
                     const QByteArray& content);
  bool UpdateEffectToDB(const QString& id, const QString& name, const QString& group,
                        const QByteArray& content);
  bool DelEffectbyId(const QString& id);
  QByteArray GetEffectbyId(const QString& id);
  QList<QByteArray> GetAllEffectFromDB();
  // -1 the database cannot be read; 0 the name is free (or this id's own);
  // 1 another effect with other keyframes has it; 2 another effect with the
  // same keyframes has it, and effect becomes that stored effect.
  int EffectConflictTest(const QString& name, QJsonObject& effect, const QString& id);
  QString GetEffectUniqueName(const QString& name, const QString& id);

  // The next name tried when a name is taken: "a" -> "a(1)", "a(1)" -> "a(2)".
  static QString EffectNameSuccessor(const QString& name);
  // Whether an effect object carries any of the five keyframe kinds; a
  // preset's {group, name} does not.
  static bool IsKeyframeEffect(const QJsonObject& effect);
  // The content column's form of an effect object: Base64 of its binary JSON.
  static QByteArray EncodeEffect(const QJsonObject& effect);
  // Rows stored without an id can be neither updated nor deleted: a keyframe
  // effect keeps its place under a fresh id, written into the row and its
  // content; anything else (a preset's group and name) is no stored effect
  // and is deleted. Before anything changes, the database file is copied
  // beside itself as "zncg.db.bak-<date>"; when it cannot be, nothing
  // changes. Run on the library's database when it opens.
  static Repair RepairRowsWithoutId(QSqlDatabase& db);

  ZnCGEffectLibrary(const ZnCGEffectLibrary&) = delete;
  ZnCGEffectLibrary& operator=(const ZnCGEffectLibrary&) = delete;

 private:
  friend class ZnPlatform::ProcessObject<ZnCGEffectLibrary>;
  ZnCGEffectLibrary();
  ~ZnCGEffectLibrary();

  void openDatabase();
  void fillModel();
  void appendRow(const QString& name, const QString& id, const QString& group);
  int findRow(const QString& id) const;

  std::unique_ptr<QStandardItemModel> effectModel_;
  QSqlDatabase effectDb_;
};
