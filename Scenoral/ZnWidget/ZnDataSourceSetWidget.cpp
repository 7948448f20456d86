/*
 * Lets the user pick a source table and a column, and shows size and alignment fields when the
 * image manager knows a picture for that pair. A column change runs showPictureInfoSetWidget,
 * which looks the picture up, fills the fields and restyles the surrounding frame. Edits of the
 * fields go out as signals carrying currentPictureColumn_, the name remembered by the latest
 * lookup. Both models come from outside, so the table model and then the column model have to be
 * set before the choices mean anything.
 */
#include "ZnDataSourceSetWidget.h"

#include "core/ExtractEnclosedStrings.h"
#include "ZnDataSourceSetComboBox.h"
#include "core/ZnXDataSourceInfo.h"
#include "http/ZnXDataImageManager.h"

#include <HNsNmLayout.h>
#include <VNsNmLayout.h>
#include <ZnComboBox.h>
#include <ZnComboBoxListView.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>

#include <QIntValidator>
#include <QStyle>
#include <QVariant>

namespace {

// The alignment choice lists bottom, top and centre, in this order.
const ZnCG_NS::PictureAlignType kAlignmentOfIndex[] = {
    ZnCG_NS::PictureAlignBottom, ZnCG_NS::PictureAlignTop, ZnCG_NS::PictureAlignCenter};
// Serves as the initial choice and also as the last valid index of kAlignmentOfIndex. The loops
// and range checks below rely on it being the last, so another alignment needs more than a new
// array entry.
constexpr int kCentreIndex = 2;
constexpr int kMaxPictureWidth = 1920;
constexpr int kMaxPictureHeight = 1080;

// Refuses numbers above the top outright; QIntValidator lets them be typed
// as intermediate when they have no more digits than the top.
class BoundedIntValidator : public QIntValidator {
 public:
  BoundedIntValidator(int top, QObject* parent) : QIntValidator(0, top, parent) {}

  // With a top of 1080, typing 1081 has as many digits as the top and would pass as intermediate;
  // here it is invalid, so the line edit refuses the last digit. Text that is no number, such as
  // an empty field, keeps the base class's verdict.
  State validate(QString& input, int& pos) const override {
    const State state = QIntValidator::validate(input, pos);
    bool ok = false;
    const qlonglong value = input.toLongLong(&ok);
    return ok && value > top() ? Invalid : state;
  }
};

ZnLabel* plainLabel(const char* objectName, const QString& text, QWidget* parent) {
  auto* label = new ZnLabel(QString::fromLatin1(objectName), parent);
  label->resetDefaultObjectName();
  label->setText(text);
  return label;
}

ZnLineEdit* sizeField(int top, QWidget* parent) {
  auto* field = new ZnLineEdit(parent);
  // The validator is a child of its field and is deleted with it.
  field->setValidator(new BoundedIntValidator(top, field));
  return field;
}

// Style sheet rules that select on a property are matched when a widget is polished, so changing
// the property alone would leave the old look in place.
void setTypeAndRepolish(QWidget* widget, const QString& value) {
  widget->setProperty("type", value);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace

// The parent is also kept as frame_, the widget that markFrame restyles; it may be null.
ZnDataSourceSetWidget::ZnDataSourceSetWidget(QWidget* parent) : QWidget(parent), frame_(parent) {
  setObjectName(QStringLiteral("ZnDataSourceSetWidget"));
  table_ = new ZnComboBoxListView(this);
  column_ = new ZnDataSourceSetComboBox(this);
  pictureSettings_ = buildPictureSettings();
  pictureSettings_->hide();

  auto* title = new ZnLabel(QStringLiteral("ZnDataSourceSetWidget_SourceTitle"), this);
  title->setText(QStringLiteral("数据源添加"));
  auto* layout = new VNsNmLayout(this);
  layout->setSpacing(5);
  layout->addWidget(title);
  layout->addWidget(table_);
  layout->addWidget(column_);
  layout->addWidget(pictureSettings_);
  layout->addStretch();

  connect(table_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ZnDataSourceSetWidget::tableNameChanged);
  connect(column_, &ZnDataSourceSetComboBox::currentTextChanged, this,
          &ZnDataSourceSetWidget::showPictureInfoSetWidget);
  connect(column_, &ZnDataSourceSetComboBox::addItem, this, &ZnDataSourceSetWidget::addItem_s);
  // Connected after buildPictureSettings has chosen the centre entry, so that first choice is not
  // announced as a user's change.
  connect(alignment_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ZnDataSourceSetWidget::currentIndexChanged);
  connect(width_, &QLineEdit::editingFinished, this, &ZnDataSourceSetWidget::editingFinished);
  connect(height_, &QLineEdit::editingFinished, this, &ZnDataSourceSetWidget::editingFinished);
}

QWidget* ZnDataSourceSetWidget::buildPictureSettings() {
  auto* settings = new QWidget(this);
  auto* title = new HNsNmLayout;
  title->addWidget(plainLabel("ZnDataSourceSetWidget_pictureTitleLabel",
                              QStringLiteral("图片列大小设置"), settings));
  title->addStretch();

  width_ = sizeField(kMaxPictureWidth, settings);
  height_ = sizeField(kMaxPictureHeight, settings);
  auto* size = new HNsNmLayout;
  size->setSpacing(10);
  size->addWidget(
      plainLabel("ZnDataSourceSetWidget_pictureWidthLabel", QStringLiteral("w"), settings));
  size->addWidget(width_);
  size->addWidget(
      plainLabel("ZnDataSourceSetWidget_pictureHeightLabel", QStringLiteral("h"), settings));
  size->addWidget(height_);
  size->addStretch();

  alignment_ = new ZnComboBox(settings);
  alignment_->addItems({QStringLiteral("图片底部对齐"), QStringLiteral("图片顶部对齐"),
                        QStringLiteral("图片居中对齐")});
  alignment_->setCurrentIndex(kCentreIndex);

  auto* layout = new VNsNmLayout(settings);
  layout->setSpacing(5);
  layout->addLayout(title);
  layout->addLayout(size);
  layout->addWidget(alignment_);
  return settings;
}

QAbstractItemModel* ZnDataSourceSetWidget::tableModel() const {
  return table_->model();
}

void ZnDataSourceSetWidget::setTableModel(QAbstractItemModel* model) {
  table_->setModel(model);
}

int ZnDataSourceSetWidget::currentTableIndex() const {
  return table_->currentIndex();
}

QString ZnDataSourceSetWidget::currentTableText() const {
  return table_->currentText();
}

// Compares the text of the column the box displays. With duplicate names the first row wins, and
// an unknown name falls back to row 0.
void ZnDataSourceSetWidget::setCurrentTable(QString name) {
  const QAbstractItemModel* model = table_->model();
  for (int row = 0; model && row < model->rowCount(); ++row) {
    if (model->index(row, table_->modelColumn()).data(Qt::DisplayRole).toString() == name) {
      table_->setCurrentIndex(row);
      return;
    }
  }
  table_->setCurrentIndex(0);
}

QAbstractItemModel* ZnDataSourceSetWidget::columnModel() const {
  return column_->model();
}

// Replacing the model can change the current column text, which then runs showPictureInfoSetWidget
// for the new column.
void ZnDataSourceSetWidget::setColumnModel(QAbstractItemModel* model) {
  columnModel_ = model;
  column_->setModel(model);
}

QString ZnDataSourceSetWidget::currentColumnText() const {
  return column_->currentText();
}

void ZnDataSourceSetWidget::setCurrentColumnIndex(int index) {
  column_->setCurrentIndex(index);
}

// Field type 1 is taken as picture and 0 as text; other types are passed over. If the names are
// title (0), photo (1) and logo (1), text becomes title and picture becomes photo, and photo is
// chosen because a picture beats a text even when it comes later. A null source or empty columns
// leave the current column alone.
void ZnDataSourceSetWidget::setColumnData(STRU_XDATA_WIDGET_INFO* source, QString columns) {
  QString picture;
  QString text;
  if (source && !columns.isEmpty()) {
    for (const QString& name : ExtractEnclosedStrings(columns, QStringLiteral("##"))) {
      const int type = getXDataFieldType(source, name);
      if (type == 1 && picture.isEmpty())
        picture = name;
      else if (type == 0 && text.isEmpty())
        text = name;
    }
  }
  if (!picture.isEmpty())
    column_->setCurrentText(picture);
  else if (!text.isEmpty())
    column_->setCurrentText(text);
  // Called directly because choosing the column that is already current emits no change. Without a
  // picture column the name is empty, and that replaces the name remembered from the text change.
  showPictureInfoSetWidget(picture);
}

void ZnDataSourceSetWidget::setImageWidth(int width) {
  width_->setText(QString::number(width));
}

void ZnDataSourceSetWidget::setImageHeight(int height) {
  height_->setText(QString::number(height));
}

// Empty text converts to 0, so 0 also stands for a size not entered.
int ZnDataSourceSetWidget::imageWidth() const {
  return width_->text().toInt();
}

int ZnDataSourceSetWidget::imageHeight() const {
  return height_->text().toInt();
}

int ZnDataSourceSetWidget::pictureAlignType() const {
  // The index is -1 when nothing is chosen; that reads as centre.
  const int index = alignment_->currentIndex();
  return index >= 0 && index <= kCentreIndex ? kAlignmentOfIndex[index]
                                             : ZnCG_NS::PictureAlignCenter;
}

// If the index really changes, currentIndexChanged runs and updatePictureAlignType is emitted,
// although no user touched the choice.
void ZnDataSourceSetWidget::setPictureAlignType(int alignment) {
  for (int index = 0; index <= kCentreIndex; ++index) {
    if (kAlignmentOfIndex[index] == alignment) {
      alignment_->setCurrentIndex(index);
      return;
    }
  }
}

void ZnDataSourceSetWidget::addItem() {
  emit addItem_s(table_->currentText());
}

void ZnDataSourceSetWidget::showPictureInfoSetWidget(QString fieldName) {
  // Stored before the lookup because setPictureAlignType below may emit a signal that carries this
  // name; a later assignment would report the previous column.
  currentPictureColumn_ = fieldName;
  ZnCG_NS::ImageInfo picture;
  const bool found =
      ZnXDataImageManager::instance()->findImage(table_->currentText(), fieldName, picture);
  if (found) {
    // The pixmap's own size stands in only when both sides are 0: a 640 by 480 pixmap stored as 0
    // by 0 shows 640 and 480, while a stored 0 by 50 stays 0 and 50. Setting the fields from code
    // does not emit editingFinished, so no size change is announced.
    const bool unsized = picture.width == 0 && picture.height == 0;
    setImageWidth(unsized ? picture.pixmap.width() : picture.width);
    setImageHeight(unsized ? picture.pixmap.height() : picture.height);
    setPictureAlignType(picture.alignment);
  }
  pictureSettings_->setVisible(found);
  markFrame(found);
}

// The value is put on the frame and on its parent, so style rules can address either one. A null
// frame or a missing parent is skipped.
void ZnDataSourceSetWidget::markFrame(bool pictureFound) {
  const QString value = pictureFound ? QStringLiteral("exist") : QStringLiteral("unexist");
  if (!frame_)
    return;
  setTypeAndRepolish(frame_, value);
  if (QWidget* outer = frame_->parentWidget())
    setTypeAndRepolish(outer, value);
}

void ZnDataSourceSetWidget::currentIndexChanged(int index) {
  // Filters out -1, which the box reports when it has no current entry, before the array is
  // indexed.
  if (index < 0 || index > kCentreIndex)
    return;
  emit updatePictureAlignType(currentPictureColumn_, kAlignmentOfIndex[index]);
}

void ZnDataSourceSetWidget::editingFinished() {
  // Both sides are sent whichever field was finished, so a receiver can take the size as a whole.
  // A width of 320 beside an empty height gives 320 by 0.
  emit updateImageSize(currentPictureColumn_,
                       QSize(width_->text().toInt(), height_->text().toInt()));
}
