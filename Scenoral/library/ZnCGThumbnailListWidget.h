#pragma once

#include <QListWidget>

class ZnCG;

// The page list beside the canvas: one row per open page, in the order of
// the open-page registry. Ctrl+V asks the main window to paste pages.
class ZnCGThumbnailListWidget : public QListWidget {
  Q_OBJECT

 public:
  explicit ZnCGThumbnailListWidget(QWidget* parent = nullptr);

  // The page a row shows; null for a row without one.
  static ZnCG* pageOf(const QListWidgetItem* row);

 signals:
  void pastCg();

 public slots:
  void slotAddExhibitionPage(int index, ZnCG* pCG);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void removeRowOf(ZnCG* page);
  void moveRow(int from, int to);
};
