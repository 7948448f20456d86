#pragma once

#include "canvas/commands/CartoonGroupCommand.h"

#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTreeWidgetItem;
class ZnCartoon;

// The editor of one animation group in a row of the animation tree: group
// of effects, effect, duration, delay and repeat of the group's first
// animation. Every change goes to all animations of the group and gives them
// one fresh id, announced with SignalIdUpdate.
class ZnCartoonSetWidget : public QWidget {
  Q_OBJECT

 public:
  ZnCartoonSetWidget(QTreeWidgetItem* item, QWidget* parent = nullptr);

  void AttachModels(const QVector<ZnCartoon*>& group);
  QString GetId() const { return id_; }
  void SetName(const QString& name);
  void ShowCartoon(ZnCartoon* cartoon);
  void ShowGroupEffects(const QString& group);

  const QVector<ZnCartoon*>& group() const { return group_; }
  QComboBox* groupBox() const { return effect_type_; }
  QComboBox* effectBox() const { return m_uiEffect; }
  QLineEdit* durationEdit() const { return m_uiDuration; }
  QLineEdit* delayEdit() const { return m_uiTimeDelay; }
  QComboBox* repeatBox() const { return m_uiRepeat; }

 signals:
  void SignalPreview(bool on);
  void SignalIdUpdate(QString oldId, QString newId);

 public slots:
  void slotModelUpdate();
  void slotTypeChanged(QString strEffect);
  void SlotEffectTypeChanged(QString groupname);
  void slotDurationChanged();
  void slotDelayTimeChanged();
  void slotRepeatTimesChanged(int iRepeat);
  void slotPreView();
  void DetachModels(QObject* p);
  void DetachModels();
  void SlotIdChanged(QString id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildForm();
  QSortFilterProxyModel* groupList(const QString& pattern);
  // Gives every animation its settings changed by change and one fresh id,
  // as one undo step of the current page where the animations are its own.
  void commit(const std::function<void(CartoonGroupCommand::Settings&)>& change);
  // The fresh id of a change applied outside the undo stack.
  void announceFreshId();

  QLabel* label_5 = nullptr;
  QComboBox* effect_type_ = nullptr;
  QLabel* label = nullptr;
  QComboBox* m_uiEffect = nullptr;
  QLabel* label_2 = nullptr;
  QLineEdit* m_uiDuration = nullptr;
  QLabel* label_3 = nullptr;
  QLineEdit* m_uiTimeDelay = nullptr;
  QLabel* label_4 = nullptr;
  QComboBox* m_uiRepeat = nullptr;

  QTreeWidgetItem* item_ = nullptr;
  QVector<ZnCartoon*> group_;
  QString id_;
  QSortFilterProxyModel* entryList_ = nullptr;
  QSortFilterProxyModel* exitList_ = nullptr;
  QSortFilterProxyModel* emphasisList_ = nullptr;
  QSortFilterProxyModel* customList_ = nullptr;
};
