#pragma once

#include <QObject>

class ZnOnair_Studio;
class ZnOnair_StudioUi;
struct LayerDescriptor;

// The main window's commands that add layers to the current page: the tool
// row's buttons and menus, each one undo step on the page's stack.
class ZnStudioLayerInsertion : public QObject {
  Q_OBJECT

 public:
  ZnStudioLayerInsertion(ZnOnair_Studio* window, const ZnOnair_StudioUi& ui);

  void slotAddWordItem();
  void slotAddPic();
  void slotAddPicSerise();
  void slotAddDymsicPic();
  void SlotAddMovieFile();
  void slotAddClock();
  void slotAddCountDown();
  void slotAddChannel();
  void slotAddXData();
  void slotAddXDataHorizontalScreen();
  void slotAddXDataVerticalScreen();
  void slotAddXDataChangingOver();
  void slotImportPSD(int type);

 private:
  void connectCommands(const ZnOnair_StudioUi& ui);
  void AddLayer(const LayerDescriptor& descriptor);
  void addChosen(const LayerDescriptor& descriptor);
  LayerDescriptor ChooseCommentTemplate();

  ZnOnair_Studio* window_;
};
