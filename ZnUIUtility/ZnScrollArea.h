#pragma once

#include <QScrollArea>

#include "ZnUIUtility_global.h"

// Frameless scroll area without visible scroll bars whose size follows its
// contents. Without Q_OBJECT: it reports QScrollArea to Qt.
class ZNUIUTILITY_EXPORT ZnScrollArea : public QScrollArea {
 public:
  explicit ZnScrollArea(QWidget* parent = nullptr);
  ZnScrollArea(const QString& objectName, QWidget* parent = nullptr);

  void resetDefaultObjectName();

 private:
  void initUI(const QString& name);
};
