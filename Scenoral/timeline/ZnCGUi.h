#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZnCG;

// The page controller: keeps a page's storyboard (shown in the main
// window's storyboard stack while the page is current) bound to the page.
class ZnCGUi : public QObject {
  Q_OBJECT

 public:
  // The storyboard is made with storyboardParent as its parent widget.
  explicit ZnCGUi(QWidget* storyboardParent);
  ~ZnCGUi() override;

  void setCG(ZnCG* page);
  void clearCG();
  ZnCG* getCG() const { return page_; }
  QWidget* getStoryboard() const { return storyboard_; }

 private:
  ZnCG* page_ = nullptr;
  QPointer<QWidget> storyboard_;  // its parent may delete it first
};
