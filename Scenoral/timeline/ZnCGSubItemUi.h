#pragma once

#include <QObject>

class ZnCG;
class ZnCGSubItem;
class ZnScreenClipingDlg;

// What the editor keeps beside one layer of a page: the crop dialog of a
// video-channel layer.
class ZnCGSubItemUi : public QObject {
  Q_OBJECT

 public:
  explicit ZnCGSubItemUi(ZnCG* page);
  ~ZnCGSubItemUi() override;

  void setSubItem(ZnCGSubItem* layer);
  ZnCGSubItem* getSubItem() const { return layer_; }
  ZnScreenClipingDlg* getClipDialog() const { return clipDialog_; }

 private:
  ZnCG* page_;
  ZnCGSubItem* layer_ = nullptr;
  ZnScreenClipingDlg* clipDialog_ = nullptr;
};
