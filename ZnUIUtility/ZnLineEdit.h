#pragma once

#include <QLineEdit>

#include "ZnUIUtility_global.h"

// Line edit styled by object name. Dragging sideways inside it changes the
// number it holds by a tenth per pixel; a release can be reported as a click.
class ZNUIUTILITY_EXPORT ZnLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit ZnLineEdit(QWidget* parent = nullptr);
  ZnLineEdit(const QString& objectName, QWidget* parent = nullptr);

  void setHasStrongFocus(bool strong) { m_hasStrongFocus = strong; }

  // Process-wide switch for the drag-to-change behaviour, on by default. A
  // program whose fields should drag-select text like a plain QLineEdit turns
  // it off once at start-up; releases are handled the same either way.
  static void setScrubbingEnabled(bool enabled);
  static bool scrubbingEnabled();

 signals:
  void focusIn();
  void focusOut();
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool m_hasStrongFocus = false;
  bool m_dragging = false;
  float m_lastX = 0.0f;
};
