#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QVector>

class ZnCG;
class ZnCGSubItem;
class ZnCartoon;
class ZnCartoonTitle;

// The animations of the selected layers, as animation groups: the
// animations that carry one id, one in each attached layer. Thirty rows are
// made once (a layer holds at most 30 animations); attaching layers hands
// the groups that every layer has to the rows.
class ZnTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kRowCount = 30;

  explicit ZnTreeWidget(QWidget* parent = nullptr);
  ~ZnTreeWidget() override;

  void setCG(ZnCG* page);
  void attachModels(const QList<ZnCGSubItem*>& layers);

  const QVector<ZnCartoonTitle*>& titles() const { return titles_; }
  const QVector<QString>& ids() const { return ids_; }
  QString currentId() const { return currentId_; }

 signals:
  void SignalPreview(bool on);
  void SignalCartoonSelectChanged(QList<ZnCartoon*> cartoons);

 public slots:
  void SlotExpanded(bool b);
  void slotCartoonAddClicked();
  void slotCartoonDelClicked();
  void SlotCartoonAdded(ZnCartoon* cartoon);
  void SlotCartoonDeled(ZnCartoon* cartoon);
  void SlotCartoonSelected(ZnCartoon* cartoon);
  void SlotCartoonIdUpdate(QString oldId, QString newId);
  void detachModels(QObject* p);
  void detachModels();

 private:
  void commonIds();
  void resetRows();
  void rebuild();
  void setCurrentCartoonId(const QString& id);
  void expandRow(int index);
  void disconnectLayers();

  QVector<ZnCartoonTitle*> titles_;
  ZnCartoonTitle* expandedTitle_ = nullptr;
  QList<ZnCGSubItem*> layers_;
  QVector<QString> ids_;
  QString currentId_;
  QVector<QVector<ZnCartoon*>> groups_;
  QPointer<ZnCG> page_;
};
