#pragma once

#include <memory>

#include "ZnLabel.h"

class PictureHandlePolicy;

// Label that shows a picture file passed through an exchangeable policy
// (plain, masked, round, outlined). The picture always fills the label.
class ZNUIUTILITY_EXPORT PictureLabel : public ZnLabel {
  Q_OBJECT
 public:
  explicit PictureLabel(QWidget* parent = nullptr);
  PictureLabel(const QString& objectName, QWidget* parent = nullptr);
  ~PictureLabel() override;

  // Loads, transforms and shows the picture; returns the shown size.
  QSize setPicturePath(const QString& path);

  // The policy setters apply from the next setPicturePath.
  bool makeRound(QSize size, const QString& maskPath);
  void makeRoundWithLine(QSize size, const QString& maskPath);
  void setRoundMode(int radius, const QString& maskPath);

  // Clips the label itself to a rounded rectangle of its current size.
  bool makeRound(int radius);

 private:
  void initUI();
  void setPolicy(PictureHandlePolicy* policy);
  static QPixmap toPixmap(const QString& path);
  static QString ImageFormate(const QString& path);

  std::unique_ptr<PictureHandlePolicy> m_policy;
};
