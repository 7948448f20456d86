#pragma once

#include "propertyCommonWidget.h"

#include <ZnCG/SourceItem/ZnXData.h>

#include <QButtonGroup>
#include <QRadioButton>

class QStandardItemModel;
class ZnComboBox;
class ZnDataSourceSetWidget;
class ZnLineEdit;
struct STRU_XDATA_WIDGET_INFO;

// The type of a column of a data source (1 picture, 0 text); 0 when the
// source has no column with exactly that title.
int getXDataFieldType(const STRU_XDATA_WIDGET_INFO& source, const QString& title);

// The data layer panel: which data source the layer shows, the columns put
// into its text through the in-place editor, and how its rows are shown
// (change type, speed, loop mode and direction, custom row range).
class propertyXDataWidget : public propertyCommonWidget<ZnXData> {
  Q_OBJECT

 public:
  // Ids of the loop-type group's buttons.
  enum LoopTypeChoice { kLoopOnce = 1, kLoopEndless = 2 };
  // Ids of the loop-direction group's buttons: the layer's direction plus one.
  enum LoopDirectionChoice { kFromFirstRow = 1, kFromLastRow = 2, kCustomRows = 3 };

  explicit propertyXDataWidget(QWidget* parent = nullptr);

  ZnDataSourceSetWidget* sourceWidget() const { return source_; }
  ZnComboBox* changeTypeBox() const { return changeType_; }
  ZnLineEdit* speedEdit() const { return speed_; }
  QButtonGroup* loopTypeGroup() { return &loopType_; }
  QButtonGroup* loopDirectionGroup() { return &direction_; }
  ZnLineEdit* startRowEdit() const { return startRow_; }
  ZnLineEdit* endRowEdit() const { return endRow_; }

 public slots:
  void slotTableNameChanged(int index);
  void slotAddItem(QString currentText);
  void updateImageSize(QString fieldName, QSize size);
  void updatePictureAlignType(QString fieldName, ZnCG_NS::PictureAlignType pictureAlignType);
  void slotChangeTypeChanged(int index);
  void slotDelayEditFinished();
  void slotLoopTypeChanged(int id);
  void slotLoopDirectionChanged(int id);
  void editingFinished();
  void SlotClickedImageColumn(QString text, int width, int height, int aligment);
  void SlotClickedTextColumn(QString text);
  void updateModel();

 protected:
  void afterAttachModel() override;
  void updateUI() override;
  void slotPreviewStoped() override;

 private:
  void connectTableChoice();
  void disconnectTableChoice();
  // The column model kept with the table model's entry at row.
  QStandardItemModel* columnModelAt(int row) const;
  QString tableTextAt(int row) const;

  ZnDataSourceSetWidget* source_;
  ZnComboBox* changeType_;
  ZnLineEdit* speed_;
  QRadioButton once_;
  QRadioButton endless_;
  QButtonGroup loopType_;
  QRadioButton fromTop_;
  QRadioButton fromBottom_;
  QRadioButton custom_;
  QButtonGroup direction_;
  ZnLineEdit* startRow_;
  ZnLineEdit* endRow_;
  QMetaObject::Connection tableChoice_;
};
