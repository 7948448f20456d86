#pragma once

#include <QListWidget>

// A list of lines that the user edits, deletes and clears from its context
// menu; Delete removes the current line, other keys do nothing.
class ZnListWidget : public QListWidget {
  Q_OBJECT

 public:
  explicit ZnListWidget(QWidget* parent = nullptr);

 public slots:
  void slotChange();
  void slotDel();
  void slotClear();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
