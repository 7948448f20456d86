/*
 * Stores animation effects in an SQLite table and mirrors them in an item model, where the
 * built-in presets come first and the stored effects after them. The constructor opens the
 * database, then repairs rows without an id, then fills the model from what is left, and that
 * order matters. The add, update and delete calls run their SQL first and touch the model only
 * when the statement succeeded. The name is held in a column and in the encoded content, and so is
 * the id, while the group is held only in the content. Names are kept apart by testing them
 * against the name column and counting up a number in brackets.
 */
#include "ZnCGEffectLibrary.h"

#include "ZnCGLog.h"
#include "ZnCGTables.h"

#include <platform/AppDir.h>
#include <platform/GuiThread.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QUuid>

#include <array>
#include <limits>

namespace {

// The engine's own connection name, so that the host's default connection
// to the same file stays intact.
const char* const kEffectConnection = "ZnCG_effect";
// Bounds the search for a free name: the plain one, then the suffixes -1 to -99.
constexpr int kMaxBackupAttempts = 100;

// Content that does not decode to a JSON object gives an empty object, not an error. Callers then
// find no keys in it, so IsKeyframeEffect answers false for it.
QJsonObject decodeEffect(const QByteArray& content) {
  const QJsonDocument doc =
      QJsonDocument::fromBinaryData(QByteArray::fromBase64(content), QJsonDocument::Validate);
  return doc.object();
}

// The five keyframe kinds, in the order the conflict test compares them.
const std::array<QString, 5>& keyframeKinds() {
  // Built on the first call and shared from then on, so the loops over the kinds create no
  // strings.
  static const std::array<QString, 5> kinds{kEffectKeyMove, kEffectKeyAlpha, kEffectKeyRotation,
                                            kEffectKeyMorph, kEffectKeyShader};
  return kinds;
}

// A copy of the database file beside it, "zncg.db.bak-<date>", under a name
// no file has yet; empty when none could be made.
QString backUp(const QString& path) {
  // The stamp is exact only to the second, so two copies made within one second need the suffix to
  // tell them apart: the second one ends in "-1".
  const QString stem = path + QStringLiteral(".bak-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int attempt = 0; attempt < kMaxBackupAttempts; ++attempt) {
    const QString target = attempt == 0 ? stem : stem + QStringLiteral("-%1").arg(attempt);
    const QFileInfo existing(target);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is
    // needed to see that such a name is taken too.
    if (existing.exists() || existing.isSymLink())
      continue;
    // The first free name decides: if copying to it fails, no further name is tried.
    return QFile::copy(path, target) ? target : QString();
  }
  return QString();
}

}  // namespace

ZnCGEffectLibrary& ZnCGEffectLibrary::instance() {
  return *ZnPlatform::ProcessObject<ZnCGEffectLibrary>::Get([] { return new ZnCGEffectLibrary; });
}

// The library owns its model: views of it see it go with the library at
// exit.
ZnCGEffectLibrary::ZnCGEffectLibrary() : effectModel_(std::make_unique<QStandardItemModel>()) {
  // The repair must come before the model is filled, because fillModel reads ids out of the
  // content: repaired rows then show their fresh id, and deleted rows never appear.
  openDatabase();
  RepairRowsWithoutId(effectDb_);
  fillModel();
}

ZnCGEffectLibrary::~ZnCGEffectLibrary() {
  // Qt wants no QSqlDatabase object left on a connection when it is removed, so the member is
  // closed and replaced by an empty one before removeDatabase.
  effectDb_.close();
  effectDb_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(QLatin1String(kEffectConnection));
}

void ZnCGEffectLibrary::openDatabase() {
  const QString connection = QLatin1String(kEffectConnection);
  // Adding a connection under a name already in use would replace the old one, so an existing one
  // is picked up instead. The false keeps database() from opening it before the file name is set.
  effectDb_ = QSqlDatabase::contains(connection)
                  ? QSqlDatabase::database(connection, false)
                  : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
  const QString path = ZnPlatform::AppFilePath(QStringLiteral("zncg.db"));
  effectDb_.setDatabaseName(path);
  // Never create the file (it ships with its tables): a missing database
  // leaves only the presets and every statement fails.
  if (QFile::exists(path))
    effectDb_.open();
}

ZnCGEffectLibrary::Repair ZnCGEffectLibrary::RepairRowsWithoutId(QSqlDatabase& db) {
  Repair repair;
  if (!db.isOpen())
    return repair;
  // These rows have no usable id, so SQLite's rowid identifies them. They are collected in an
  // inner scope so that the SELECT is finished before the file is copied and the rows are written.
  QList<QPair<qint64, QByteArray>> rows;
  {
    QSqlQuery query(db);
    // Both tests are needed, as NULL never compares equal to an empty string in SQL.
    if (!query.exec(QStringLiteral("SELECT rowid, content FROM effect WHERE id IS NULL OR id = ''")))
      return repair;
    while (query.next())
      rows.append({query.value(0).toLongLong(), query.value(1).toByteArray()});
  }
  if (rows.isEmpty())
    return repair;
  // The operator's effects are changed only with the file as it was beside.
  repair.backupPath = backUp(db.databaseName());
  if (repair.backupPath.isEmpty()) {
    ZNCG_LOG_ERROR("effect library: %d rows without an id left as they are, the database "
                   "could not be copied aside",
                   rows.size());
    return repair;
  }
  // One transaction covers all rows, so a failed commit leaves none of them half repaired.
  db.transaction();
  for (const auto& row : rows) {
    QJsonObject effect = decodeEffect(row.second);
    QSqlQuery fix(db);
    const bool keyframed = IsKeyframeEffect(effect);
    if (keyframed) {
      const QString id = QUuid::createUuid().toString();
      // The id goes into the content as well as the column: fillModel and EffectConflictTest read
      // it from the content, while update, delete and lookup match the column.
      effect.insert(QStringLiteral("id"), id);
      fix.prepare(QStringLiteral("UPDATE effect SET id=:id,content=:content WHERE rowid=:row"));
      fix.bindValue(QStringLiteral(":id"), id);
      fix.bindValue(QStringLiteral(":content"), EncodeEffect(effect));
    } else {
      fix.prepare(QStringLiteral("DELETE FROM effect WHERE rowid=:row"));
    }
    fix.bindValue(QStringLiteral(":row"), row.first);
    // Only a row that really changed is counted. A statement that fails leaves its row as it was,
    // and the loop goes on with the next one.
    if (fix.exec() && fix.numRowsAffected() > 0)
      ++(keyframed ? repair.givenId : repair.removed);
  }
  if (!db.commit()) {
    db.rollback();
    ZNCG_LOG_ERROR("effect library: the repair of rows without an id could not be stored");
    // The counted changes were rolled back, so the counts must not report them.
    repair.givenId = repair.removed = 0;
    return repair;
  }
  ZNCG_LOG_WARNING("effect library repaired at open: %d rows given an id, %d rows removed; "
                   "the database as it was: %s",
                   repair.givenId, repair.removed, qPrintable(repair.backupPath));
  return repair;
}

void ZnCGEffectLibrary::fillModel() {
  for (const AnimationPreset& preset : AnimationPresetTable) {
    // A preset has no id of its own; its name serves as one.
    appendRow(preset.name, preset.name, preset.group);
  }
  for (const QByteArray& content : GetAllEffectFromDB()) {
    const QJsonObject effect = decodeEffect(content);
    appendRow(effect.value(QStringLiteral("name")).toString(),
              effect.value(QStringLiteral("id")).toString(),
              effect.value(QStringLiteral("group")).toString());
  }
}

void ZnCGEffectLibrary::appendRow(const QString& name, const QString& id, const QString& group) {
  // The model takes ownership of the item in appendRow.
  auto* item = new QStandardItem(name);
  item->setData(id, kEffectIdRole);
  item->setData(group, kEffectGroupRole);
  effectModel_->appendRow(item);
}

// Finds the first row with this id, presets included, or gives -1.
int ZnCGEffectLibrary::findRow(const QString& id) const {
  for (int row = 0; row < effectModel_->rowCount(); ++row) {
    if (effectModel_->item(row)->data(kEffectIdRole).toString() == id)
      return row;
  }
  return -1;
}

bool ZnCGEffectLibrary::AddEffectToDB(const QString& id, const QString& name, const QString& group,
                                      const QByteArray& content) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  // A row without an id could never be updated or deleted.
  if (id.isEmpty())
    return false;
  QSqlQuery query(effectDb_);
  query.prepare(
      QStringLiteral("INSERT INTO effect (id, name, content) VALUES (:id, :name, :content)"));
  query.bindValue(QStringLiteral(":id"), id);
  query.bindValue(QStringLiteral(":name"), name);
  query.bindValue(QStringLiteral(":content"), content);
  // A database that was not opened fails here, so the model gains no row that is not stored.
  if (!query.exec())
    return false;
  // The group is not a column. After a restart fillModel takes name, id and group from the
  // content, so the content must carry the same values as the arguments.
  appendRow(name, id, group);
  return true;
}

bool ZnCGEffectLibrary::UpdateEffectToDB(const QString& id, const QString& name,
                                         const QString& group, const QByteArray& content) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  QSqlQuery query(effectDb_);
  // SQLite counts each matched row as affected even when the values stay the same, so saving an
  // unchanged effect still succeeds.
  query.prepare(QStringLiteral("UPDATE effect SET content=:content,name=:name WHERE id=:id"));
  query.bindValue(QStringLiteral(":content"), content);
  query.bindValue(QStringLiteral(":name"), name);
  query.bindValue(QStringLiteral(":id"), id);
  // An unknown id changes no row: that is a failure, not a success.
  if (!query.exec() || query.numRowsAffected() <= 0)
    return false;
  const int row = findRow(id);
  // A stored effect without a model row is no failure: the database is already updated.
  if (row >= 0) {
    QStandardItem* item = effectModel_->item(row);
    item->setText(name);
    item->setData(group, kEffectGroupRole);
  }
  return true;
}

// Unlike an update, deleting an id that no row has counts as success, because only a failed
// statement returns false.
bool ZnCGEffectLibrary::DelEffectbyId(const QString& id) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  QSqlQuery query(effectDb_);
  query.prepare(QStringLiteral("DELETE FROM effect WHERE id = :id"));
  query.bindValue(QStringLiteral(":id"), id);
  if (!query.exec())
    return false;
  const int row = findRow(id);
  if (row >= 0)
    effectModel_->removeRow(row);
  return true;
}

// An unknown id and a failed query both give an empty array.
QByteArray ZnCGEffectLibrary::GetEffectbyId(const QString& id) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  QSqlQuery query(effectDb_);
  query.prepare(QStringLiteral("SELECT content FROM effect WHERE id = :id"));
  query.bindValue(QStringLiteral(":id"), id);
  if (!query.exec() || !query.next())
    return QByteArray();
  return query.value(0).toByteArray();
}

QList<QByteArray> ZnCGEffectLibrary::GetAllEffectFromDB() {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  QList<QByteArray> result;
  if (!effectDb_.isOpen())
    return result;
  QSqlQuery query(effectDb_);
  // No order is asked for, so callers must not rely on the order of the rows.
  if (!query.exec(QStringLiteral("SELECT content FROM effect")))
    return result;
  while (query.next())
    result.append(query.value(0).toByteArray());
  return result;
}

// Goes through the rows that have this name and lets the first one with a different id decide. If
// "fade" is stored under ids A and B and the test runs for A, A's row is skipped and B's keyframes
// settle between 1 and 2.
int ZnCGEffectLibrary::EffectConflictTest(const QString& name, QJsonObject& effect,
                                          const QString& id) {
  Q_ASSERT(ZnPlatform::OnGuiThread());
  QSqlQuery query(effectDb_);
  query.prepare(QStringLiteral("SELECT content FROM effect WHERE name = :name"));
  query.bindValue(QStringLiteral(":name"), name);
  if (!query.exec())
    return -1;
  while (query.next()) {
    const QJsonObject stored = decodeEffect(query.value(0).toByteArray());
    if (stored.value(QStringLiteral("id")).toString() == id)
      continue;
    for (const QString& key : keyframeKinds()) {
      // A key missing on both sides compares equal; one missing on a single side is a difference.
      // Name and group play no part.
      if (stored.value(key) != effect.value(key))
        return 1;
    }
    effect = stored;
    return 2;
  }
  return 0;
}

QString ZnCGEffectLibrary::EffectNameSuccessor(const QString& name) {
  static const QRegularExpression numbered(QStringLiteral("^.*(\\(\\d+\\))$"));
  if (numbered.match(name).hasMatch()) {
    // For "a(12)" the bracket is at 1 and the length is 5, so two digits are taken from position 2
    // and the result is "a" plus "(13)".
    const int open = name.lastIndexOf(QLatin1Char('('));
    const QString digits = name.mid(open + 1, name.size() - open - 2);
    bool ok = false;
    // A number too large for an int clears ok, and the name then gets a new "(1)" behind its old
    // bracket.
    const int n = digits.toInt(&ok, 10);
    // n + 1 must fit as well: a name ending in the largest number starts over.
    if (ok && n < std::numeric_limits<int>::max()) {
      return name.left(open) + QStringLiteral("(%1)").arg(n + 1);
    }
  }
  return name + QStringLiteral("(1)");
}

bool ZnCGEffectLibrary::IsKeyframeEffect(const QJsonObject& effect) {
  for (const QString& key : keyframeKinds()) {
    if (effect.contains(key))
      return true;
  }
  return false;
}

// The counterpart of decodeEffect: change both together, or stored rows can no longer be read.
QByteArray ZnCGEffectLibrary::EncodeEffect(const QJsonObject& effect) {
  return QJsonDocument(effect).toBinaryData().toBase64();
}

QString ZnCGEffectLibrary::GetEffectUniqueName(const QString& name, const QString& id) {
  QString current = name;
  for (;;) {
    // Fresh in each round, since the conflict test may overwrite it. Which of 1 or 2 comes back
    // does not matter here, as both mean the name is taken.
    QJsonObject empty;
    const int result = EffectConflictTest(current, empty, id);
    // With "a" and "a(1)" taken this returns "a(2)". A result of -1 also ends the loop, so an
    // unreadable database gives the current name back instead of looping forever.
    if (result != 1 && result != 2)
      return current;
    current = EffectNameSuccessor(current);
  }
}
