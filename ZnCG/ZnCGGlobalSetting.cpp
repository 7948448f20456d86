#include "ZnCGGlobalSetting.h"

#include "ZnCGLog.h"
#include "ZnCGNamespace.h"
#include "ZnCGTables.h"
#include "SourceItem/ZnWebEngineView.h"
#include "render_system/RenderSystem.h"

#include <platform/AppDir.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>

#include <chrono>
#include <limits>

namespace {

// The engine's own connection name, so that the host's default connection
// to the same file stays intact.
const char* const kEffectConnection = "ZnCG_effect";

ZnCGGlobalSetting* g_instance = nullptr;

QJsonObject decodeEffect(const QByteArray& content) {
  const QJsonDocument doc =
      QJsonDocument::fromBinaryData(QByteArray::fromBase64(content), QJsonDocument::Validate);
  return doc.object();
}

}  // namespace

quint64 MyNow() {
  using namespace std::chrono;
  return quint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ZnCGGlobalSetting& ZnCGGlobalSetting::instance() {
  // C++ guarantees that concurrent first calls create exactly one object.
  static ZnCGGlobalSetting* created = [] {
    g_instance = new ZnCGGlobalSetting();
    if (QCoreApplication::instance())
      qAddPostRoutine(&ZnCGGlobalSetting::destroyInstance);
    return g_instance;
  }();
  return *created;
}

void ZnCGGlobalSetting::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

// The settings own the effect model: views of it see it go with the
// settings at exit.
ZnCGGlobalSetting::ZnCGGlobalSetting() : effectModel_(new QStandardItemModel(this)) {
  ZnCGLog::Start();
  qRegisterMetaType<ZnCG_NS::CG_Update_Level>("ZnCG_NS::CG_Update_Level");

  QFile shader(ZnPlatform::AppFilePath(QStringLiteral("hlsl/ps_alphaOP")));
  if (shader.open(QIODevice::ReadOnly))
    shaderSource_ = shader.readAll();

  ZNCG_LOG_WARNING("zncg_dll load end!");

  // The web text engine is a widget: a host without widgets has none.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    webEngine_ = new ZnWebEngineView();

  openEffectDatabase();
  fillEffectModel();
}

ZnCGGlobalSetting::~ZnCGGlobalSetting() {
  delete webEngine_;
  effectDb_.close();
  effectDb_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(QLatin1String(kEffectConnection));
}

void ZnCGGlobalSetting::Init_DLL(CGDLLLoaderType type) {
  if (started_)
    return;
  if (webEngine_)
    webEngine_->initPage();
  ZnCG_NS::RenderSystem::Instance()->Init();
  started_ = true;
  loaderType_ = type;
}

void ZnCGGlobalSetting::Unint_DLL() {
  ZnCG_NS::RenderSystem::Instance()->Uninit();
  started_ = false;
  delete webEngine_;
  webEngine_ = nullptr;
}

void ZnCGGlobalSetting::setCGFileSize(const QSize& size) {
  if (size.width() == outputSize_.width() && size.height() == outputSize_.height())
    return;
  outputSize_ = size;
  emit signalCGSizeChanged(size);
}

void ZnCGGlobalSetting::SetCGFileWidth(int width) {
  setCGFileSize(QSize(width, outputSize_.height()));
}

void ZnCGGlobalSetting::SetCGFileHeight(int height) {
  setCGFileSize(QSize(outputSize_.width(), height));
}

void ZnCGGlobalSetting::SetCGFps(int fps) {
  if (fps == fps_)
    return;
  fps_ = fps;
  emit SignalCGFpsChanged(fps);
}

void ZnCGGlobalSetting::addCgId(const QString& id) {
  if (webEngine_)
    webEngine_->addCgId(id);
}

void ZnCGGlobalSetting::removeCgId(const QString& id) {
  if (webEngine_)
    webEngine_->removeCgId(id);
}

void ZnCGGlobalSetting::reInitializeWebEngine() {
  if (webEngine_)
    webEngine_->reInitialize();
}

// ---- effect library ----

void ZnCGGlobalSetting::openEffectDatabase() {
  const QString connection = QLatin1String(kEffectConnection);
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

void ZnCGGlobalSetting::fillEffectModel() {
  for (const AnimationPreset& preset : AnimationPresetTable) {
    appendEffectRow(preset.name, preset.name, preset.group);
  }
  for (const QByteArray& content : GetAllEffectFromDB()) {
    const QJsonObject effect = decodeEffect(content);
    appendEffectRow(effect.value(QStringLiteral("name")).toString(),
                    effect.value(QStringLiteral("id")).toString(),
                    effect.value(QStringLiteral("group")).toString());
  }
}

void ZnCGGlobalSetting::appendEffectRow(const QString& name, const QString& id,
                                        const QString& group) {
  auto* item = new QStandardItem(name);
  item->setData(id, kEffectIdRole);
  item->setData(group, kEffectGroupRole);
  effectModel_->appendRow(item);
}

int ZnCGGlobalSetting::findEffectRow(const QString& id) const {
  for (int row = 0; row < effectModel_->rowCount(); ++row) {
    if (effectModel_->item(row)->data(kEffectIdRole).toString() == id)
      return row;
  }
  return -1;
}

bool ZnCGGlobalSetting::AddEffectToDB(const QString& id, const QString& name, const QString& group,
                                      const QByteArray& content) {
  QSqlQuery query(effectDb_);
  query.prepare(
      QStringLiteral("INSERT INTO effect (id, name, content) VALUES (:id, :name, :content)"));
  query.bindValue(QStringLiteral(":id"), id);
  query.bindValue(QStringLiteral(":name"), name);
  query.bindValue(QStringLiteral(":content"), content);
  if (!query.exec())
    return false;
  appendEffectRow(name, id, group);
  return true;
}

bool ZnCGGlobalSetting::UpdateEffectToDB(const QString& id, const QString& name,
                                         const QString& group, const QByteArray& content) {
  QSqlQuery query(effectDb_);
  query.prepare(QStringLiteral("UPDATE effect SET content=:content,name=:name WHERE id=:id"));
  query.bindValue(QStringLiteral(":content"), content);
  query.bindValue(QStringLiteral(":name"), name);
  query.bindValue(QStringLiteral(":id"), id);
  // An unknown id changes no row: that is a failure, not a success.
  if (!query.exec() || query.numRowsAffected() <= 0)
    return false;
  const int row = findEffectRow(id);
  if (row >= 0) {
    QStandardItem* item = effectModel_->item(row);
    item->setText(name);
    item->setData(group, kEffectGroupRole);
  }
  return true;
}

bool ZnCGGlobalSetting::DelEffectbyId(const QString& id) {
  QSqlQuery query(effectDb_);
  query.prepare(QStringLiteral("DELETE FROM effect WHERE id = :id"));
  query.bindValue(QStringLiteral(":id"), id);
  if (!query.exec())
    return false;
  const int row = findEffectRow(id);
  if (row >= 0)
    effectModel_->removeRow(row);
  return true;
}

QByteArray ZnCGGlobalSetting::GetEffectbyId(const QString& id) {
  QSqlQuery query(effectDb_);
  query.prepare(QStringLiteral("SELECT content FROM effect WHERE id = :id"));
  query.bindValue(QStringLiteral(":id"), id);
  if (!query.exec() || !query.next())
    return QByteArray();
  return query.value(0).toByteArray();
}

QList<QByteArray> ZnCGGlobalSetting::GetAllEffectFromDB() {
  QList<QByteArray> result;
  if (!effectDb_.isOpen())
    return result;
  QSqlQuery query(effectDb_);
  if (!query.exec(QStringLiteral("SELECT content FROM effect")))
    return result;
  while (query.next())
    result.append(query.value(0).toByteArray());
  return result;
}

int ZnCGGlobalSetting::EffectConflictTest(const QString& name, QJsonObject& effect,
                                          const QString& id) {
  QSqlQuery query(effectDb_);
  query.prepare(QStringLiteral("SELECT content FROM effect WHERE name = :name"));
  query.bindValue(QStringLiteral(":name"), name);
  if (!query.exec())
    return -1;
  while (query.next()) {
    const QJsonObject stored = decodeEffect(query.value(0).toByteArray());
    if (stored.value(QStringLiteral("id")).toString() == id)
      continue;
    for (const QString& key :
         {kEffectKeyMove, kEffectKeyAlpha, kEffectKeyRotation, kEffectKeyMorph, kEffectKeyShader}) {
      if (stored.value(key) != effect.value(key))
        return 1;
    }
    effect = stored;
    return 2;
  }
  return 0;
}

QString ZnCGGlobalSetting::EffectNameSuccessor(const QString& name) {
  static const QRegularExpression numbered(QStringLiteral("^.*(\\(\\d+\\))$"));
  if (numbered.match(name).hasMatch()) {
    const int open = name.lastIndexOf(QLatin1Char('('));
    const QString digits = name.mid(open + 1, name.size() - open - 2);
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    // n + 1 must fit as well: a name ending in the largest number starts over.
    if (ok && n < std::numeric_limits<int>::max()) {
      return name.left(open) + QStringLiteral("(%1)").arg(n + 1);
    }
  }
  return name + QStringLiteral("(1)");
}

QString ZnCGGlobalSetting::GetEffectUniqueName(const QString& name, const QString& id) {
  QString current = name;
  for (;;) {
    QJsonObject empty;
    const int result = EffectConflictTest(current, empty, id);
    if (result != 1 && result != 2)
      return current;
    current = EffectNameSuccessor(current);
  }
}
