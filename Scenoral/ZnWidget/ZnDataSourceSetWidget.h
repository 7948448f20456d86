#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QSize>
#include <QWidget>

class QAbstractItemModel;
class QStandardItemModel;
class ZnComboBox;
class ZnComboBoxListView;
class ZnDataSourceSetComboBox;
class ZnLineEdit;
struct STRU_XDATA_WIDGET_INFO;

// The data-source part of the data-layer panel: the choice of a source
// table, of one of its columns (with "添加"), and for a picture column the
// size and alignment of its pictures. It holds no data of its own: the panel
// gives it the store's models, reads the choices back and turns its signals
// into layer settings.
//
// How a data-layer panel drives it:
//   setTableModel(store's GetXDataModel())    once; the sources by name
//   setCurrentTable(layer's table name)        for the shown layer
//   setColumnModel(that entry's data under kXDataColumnModelRole)
//   setImageWidth/Height, setPictureAlignType  from the layer's settings of
//                                              currentColumnText()
//   setColumnData(source, "##title##")         when the user points at a
//                                              column in the layer's content
// and listens to tableNameChanged (another table chosen: give it that
// table's column model), addItem_s (put the chosen column into the layer),
// updateImageSize and updatePictureAlignType (the picture settings of a
// column changed: make them undoable layer commands).
class ZnDataSourceSetWidget : public QWidget {
  Q_OBJECT

 public:
  // parent is the panel's frame; it and its parent are marked "exist" or
  // "unexist" in the property "type" as the picture settings show or hide.
  explicit ZnDataSourceSetWidget(QWidget* parent = nullptr);

  QAbstractItemModel* tableModel() const;
  void setTableModel(QAbstractItemModel* model);
  int currentTableIndex() const;
  QString currentTableText() const;
  // The entry of exactly that text (case-sensitive), else the first.
  void setCurrentTable(QString name);

  QAbstractItemModel* columnModel() const;
  void setColumnModel(QAbstractItemModel* model);
  QString currentColumnText() const;
  void setCurrentColumnIndex(int index);
  // Chooses the first picture column, else the first text column, among the
  // names that columns encloses in "##" pairs, and shows its picture
  // settings.
  void setColumnData(STRU_XDATA_WIDGET_INFO* source, QString columns);

  void setImageWidth(int width);
  void setImageHeight(int height);
  int imageWidth() const;
  int imageHeight() const;
  // ZnCG_NS::PictureAlignType of the alignment choice.
  int pictureAlignType() const;
  // Values other than top, centre and bottom leave the choice as it is.
  void setPictureAlignType(int alignment);

  ZnComboBoxListView* tableChoice() const { return table_; }
  ZnDataSourceSetComboBox* columnChoice() const { return column_; }
  QWidget* pictureSettings() const { return pictureSettings_; }
  ZnLineEdit* widthEdit() const { return width_; }
  ZnLineEdit* heightEdit() const { return height_; }
  ZnComboBox* alignmentChoice() const { return alignment_; }

 signals:
  // The index of the table choice changed.
  void tableNameChanged(int index);
  // Declared for the panel; never emitted.
  void tableRowChanged(QStandardItemModel* model, int rows);
  // "添加" was pressed with this column current.
  void addItem_s(QString currentText);
  // A size field of the current picture column was finished (empty is 0).
  void updateImageSize(QString fieldName, QSize size);
  // The alignment of the current picture column was chosen.
  void updatePictureAlignType(QString fieldName, ZnCG_NS::PictureAlignType pictureAlignType);

 public slots:
  void addItem();
  void showPictureInfoSetWidget(QString fieldName);
  void currentIndexChanged(int index);
  void editingFinished();

 private:
  QWidget* buildPictureSettings();
  void markFrame(bool pictureFound);

  ZnComboBoxListView* table_ = nullptr;
  ZnDataSourceSetComboBox* column_ = nullptr;
  QAbstractItemModel* columnModel_ = nullptr;
  QWidget* pictureSettings_ = nullptr;
  ZnLineEdit* width_ = nullptr;
  ZnLineEdit* height_ = nullptr;
  ZnComboBox* alignment_ = nullptr;
  QString currentPictureColumn_;
  QWidget* frame_ = nullptr;
};
