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
  void tableNameChanged(int index);
  void tableRowChanged(QStandardItemModel* model, int rows);
  void addItem_s(QString currentText);
  void updateImageSize(QString fieldName, QSize size);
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
