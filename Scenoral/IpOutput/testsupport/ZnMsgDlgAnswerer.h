#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class ZnMsgDlg;

// Answers the editor's message dialogs as a user would: when a ZnMsgDlg
// comes on screen it notes its text and clicks "是" or "否" as the policy
// says. The policy runs while the dialog is up (inside its event loop), so
// it may wait for things to happen meanwhile; dialogs shown then are
// answered too.
class ZnMsgDlgAnswerer : public QObject {
  Q_OBJECT

 public:
  // Given the text; true clicks "是", false "否" (or "是" when it is the
  // only button).
  using Policy = std::function<bool(const QString& text)>;

  explicit ZnMsgDlgAnswerer(QObject* parent = nullptr);
  ~ZnMsgDlgAnswerer() override;

  void SetPolicy(Policy policy) { policy_ = std::move(policy); }
  QStringList Texts() const { return texts_; }
  // The dialogs as they looked when answered, in the order of Texts.
  QList<QImage> Pictures() const { return pictures_; }
  void Clear() {
    texts_.clear();
    pictures_.clear();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void answer(ZnMsgDlg* dialog);

  Policy policy_;
  QStringList texts_;
  QList<QImage> pictures_;
};
