/*
 * Ties a set of controls to one ZnXData layer. updateUI copies the layer's values into the
 * controls, and the slots send user changes back, largely as commands pushed through binding_.
 * Choosing a table swaps the column model, stores the table name in the global settings and takes
 * a new row range from the registry; code that only displays a table first cuts that connection. A
 * chosen column goes into the in-place editor, whose HTML arrives later through a callback and
 * becomes a content command.
 */
#include "propertyXDataWidget.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnDataSourceSetWidget.h"
#include "core/ZnXDataRegistry.h"
#include "core/ZnXDataSourceInfo.h"
#include "canvas/ZnRichTextEditor.h"
#include "canvas/commands/LayerPropertyCommands.h"
#include "canvas/commands/XDataTableNameLayerCommand.h"
#include "http/ZnXDataBinder.h"
#include "http/ZnXDataImageManager.h"

#include <ZnUIUtility/ZnComboBox.h>
#include <ZnUIUtility/ZnLineEdit.h>
#include <ZnUIUtility/ZnScrollArea.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QRegExpValidator>
#include <QStandardItemModel>
#include <QUuid>
#include <QVBoxLayout>

// The first column with the exact title wins. An unknown title gives the same 0 as a text column,
// so slotAddItem inserts it as text.
int getXDataFieldType(const STRU_XDATA_WIDGET_INFO& source, const QString& title) {
  for (const STRU_XDATA_COLUMN_INFO& column : source.columns) {
    if (column.title == title)
      return column.type;
  }
  return 0;
}

namespace {

// The callers in this file test the result of settings() and sources() for null before using it.
ZnCGEditGlobalSetting* settings() {
  return ZnCGEditGlobalSetting::instance();
}

ZnXDataRegistry* sources() {
  return ZnXDataRegistry::instance();
}

}  // namespace

// The radio buttons and button groups are members, not heap objects, though the layouts make the
// buttons children of this panel. This works because members are destroyed before the QWidget base
// deletes its children, and each button leaves the child list as it goes.
propertyXDataWidget::propertyXDataWidget(QWidget* parent)
    : propertyCommonWidget<ZnXData>(parent),
      changeType_(new ZnComboBox(this)),
      speed_(new ZnLineEdit(this)),
      once_(QStringLiteral("单次循环")),
      endless_(QStringLiteral("无限循环")),
      fromTop_(QStringLiteral("从表头开始(正序)")),
      fromBottom_(QStringLiteral("从表尾开始(逆序)")),
      custom_(QStringLiteral("自定义循环区域")),
      startRow_(new ZnLineEdit(this)),
      endRow_(new ZnLineEdit(this)) {
  setObjectName(QStringLiteral("propertyXDataWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 0, 10, 0);

  auto* first = new QVBoxLayout;
  auto* scroll = new ZnScrollArea(this);
  scroll->setObjectName(QStringLiteral("propertyXDataWidget_scrollArea"));
  // source_ has no initialiser and holds no value until this line, so nothing above may use it.
  source_ = new ZnDataSourceSetWidget(scroll);
  scroll->setWidget(source_);
  scroll->setWidgetResizable(true);
  first->addWidget(scroll);
  auto* typeRow = new QHBoxLayout;
  // The order is part of the data: the item's index is what slotChangeTypeChanged pushes and what
  // updateUI sets from GetType(). The items are added before the signal is connected, so the index
  // change caused by the first one pushes no command.
  for (const QString& item :
       {QStringLiteral("切换"), QStringLiteral("跑马"), QStringLiteral("报幕")})
    changeType_->addItem(QIcon(), item);
  typeRow->addWidget(changeType_);
  typeRow->addWidget(speed_);
  typeRow->addWidget(new QLabel(QStringLiteral("MS"), this));
  first->addLayout(typeRow);
  layout->addLayout(first);

  auto* second = new QVBoxLayout;
  second->addWidget(new QLabel(QStringLiteral("循环设置"), this));
  second->addWidget(&once_);
  second->addWidget(&endless_);
  layout->addLayout(second);
  // All five radio buttons share one parent and would exclude each other without groups; the two
  // groups let a loop type and a direction be checked at the same time.
  loopType_.addButton(&once_, kLoopOnce);
  loopType_.addButton(&endless_, kLoopEndless);

  auto* third = new QVBoxLayout;
  third->addWidget(new QLabel(QStringLiteral("循环方向"), this));
  third->addWidget(&fromTop_);
  third->addWidget(&fromBottom_);
  auto* customRow = new QHBoxLayout;
  customRow->addWidget(&custom_);
  third->addLayout(customRow);
  auto* startLine = new QHBoxLayout;
  startLine->addWidget(new QLabel(QStringLiteral("起始:"), this));
  startLine->addWidget(startRow_);
  third->addLayout(startLine);
  auto* endLine = new QHBoxLayout;
  endLine->addWidget(new QLabel(QStringLiteral("结束:"), this));
  endLine->addWidget(endRow_);
  third->addLayout(endLine);
  layout->addLayout(third);
  direction_.addButton(&fromTop_, kFromFirstRow);
  direction_.addButton(&fromBottom_, kFromLastRow);
  direction_.addButton(&custom_, kCustomRows);

  startRow_->setEnabled(false);
  endRow_->setEnabled(false);
  // Only digits can be typed. With a validator set, QLineEdit holds back editingFinished until the
  // text is acceptable, so an emptied field pushes no command.
  auto* digits = new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), this);
  for (ZnLineEdit* edit : {startRow_, endRow_, speed_})
    edit->setValidator(digits);

  connectTableChoice();
  connect(source_, &ZnDataSourceSetWidget::addItem_s, this, &propertyXDataWidget::slotAddItem);
  connect(source_, &ZnDataSourceSetWidget::updateImageSize, this,
          &propertyXDataWidget::updateImageSize);
  connect(source_, &ZnDataSourceSetWidget::updatePictureAlignType, this,
          &propertyXDataWidget::updatePictureAlignType);
  connect(changeType_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &propertyXDataWidget::slotChangeTypeChanged);
  connect(speed_, &QLineEdit::editingFinished, this, &propertyXDataWidget::slotDelayEditFinished);
  // idClicked answers to clicks and not to setChecked, and editingFinished is not sent by setText.
  // That is why updateUI can fill these controls without blocking their signals.
  connect(&loopType_, &QButtonGroup::idClicked, this, &propertyXDataWidget::slotLoopTypeChanged);
  connect(&direction_, &QButtonGroup::idClicked, this,
          &propertyXDataWidget::slotLoopDirectionChanged);
  connect(startRow_, &QLineEdit::editingFinished, this, &propertyXDataWidget::editingFinished);
  connect(endRow_, &QLineEdit::editingFinished, this, &propertyXDataWidget::editingFinished);
  // The test is made once, at construction; without an editor at that time, this file makes
  // neither connection later.
  if (editor_) {
    connect(editor_, &ZnRichTextEditor::SignalClickedImageColumn, this,
            &propertyXDataWidget::SlotClickedImageColumn);
    connect(editor_, &ZnRichTextEditor::SignalClickedTextColumn, this,
            &propertyXDataWidget::SlotClickedTextColumn);
  }
}

// After the constructor's first call, call this only after disconnectTableChoice(). A second
// connect would run the slot twice per change and overwrite the only handle to the first
// connection.
void propertyXDataWidget::connectTableChoice() {
  tableChoice_ = connect(source_, &ZnDataSourceSetWidget::tableNameChanged, this,
                         &propertyXDataWidget::slotTableNameChanged);
}

void propertyXDataWidget::disconnectTableChoice() {
  disconnect(tableChoice_);
}

// Each table entry carries a pointer to its own column model under kXDataColumnModelRole. A
// negative row, as when no table is current, or an entry without such a pointer gives null. The
// model is only borrowed here.
QStandardItemModel* propertyXDataWidget::columnModelAt(int row) const {
  const QAbstractItemModel* tables = source_->tableModel();
  if (!tables || row < 0)
    return nullptr;
  return tables->index(row, 0).data(kXDataColumnModelRole).value<QStandardItemModel*>();
}

QString propertyXDataWidget::tableTextAt(int row) const {
  const QAbstractItemModel* tables = source_->tableModel();
  return tables && row >= 0 ? tables->index(row, 0).data(Qt::DisplayRole).toString() : QString();
}

// Needs a layer to be attached already, as it connects to it at once. The table connection is off
// while the model is replaced, because a change of current table caused by that is no user choice
// and must not push a command. The column model is then fetched again, since it belongs to an
// entry of the table model.
void propertyXDataWidget::afterAttachModel() {
  connect(layer(), &ZnXData::signalUpdateContent, this, &propertyXDataWidget::updateModel);
  disconnectTableChoice();
  if (ZnXDataRegistry* store = sources())
    source_->setTableModel(store->GetXDataModel());
  connectTableChoice();
  source_->setColumnModel(columnModelAt(source_->currentTableIndex()));
  source_->setCurrentColumnIndex(0);
}

void propertyXDataWidget::updateUI() {
  if (!layer())
    return;
  {
    // setCurrentIndex emits currentIndexChanged, which would push a type command just for showing
    // the layer. The inner braces end the block right after this one call.
    const QSignalBlocker block(changeType_);
    changeType_->setCurrentIndex(layer()->GetType());
  }
  speed_->setText(QString::number(layer()->GetSpeed()));
  (layer()->GetCheckLoop() ? endless_ : once_).setChecked(true);
  // Shifts the layer's direction to a button id: 0 becomes kFromFirstRow, and 2 becomes
  // kCustomRows (3), the one case that opens the row fields. A value without a button leaves the
  // checked one as it is.
  const int direction = layer()->getLoopDirection() + 1;
  if (QAbstractButton* button = direction_.button(direction))
    button->setChecked(true);
  startRow_->setText(QString::number(layer()->GetBeginLoopPos()));
  endRow_->setText(QString::number(layer()->GetEndLoopPos()));
  startRow_->setEnabled(direction == kCustomRows);
  endRow_->setEnabled(direction == kCustomRows);

  // Showing the layer's table must not run slotTableNameChanged, which would replace the layer's
  // own row range with the one from the registry.
  disconnectTableChoice();
  source_->setCurrentTable(layer()->GetTable());
  const int row = source_->currentTableIndex();
  source_->setColumnModel(columnModelAt(row));
  if (ZnCGEditGlobalSetting* store = settings())
    store->SetCurXDataTableName(tableTextAt(row));
  connectTableChoice();

  // Picture size and alignment are kept per column, so they are read only after the table and its
  // column model are in place.
  const QString column = source_->currentColumnText();
  source_->setImageWidth(layer()->getImageWidth(column));
  source_->setImageHeight(layer()->getImageHeight(column));
  source_->setPictureAlignType(layer()->getPictureAlignType(column));
}

void propertyXDataWidget::slotPreviewStoped() {
  source_->setCurrentColumnIndex(0);
}

// The column model and the global table name follow the choice even without a layer; the command
// and the row range need both a layer and a page.
void propertyXDataWidget::slotTableNameChanged(int index) {
  const QString table = tableTextAt(index);
  source_->setColumnModel(columnModelAt(index));
  if (ZnCGEditGlobalSetting* current = settings())
    current->SetCurXDataTableName(table);
  if (!layer() || !page())
    return;
  // Choosing the table the layer already has adds no empty undo step.
  if (layer()->GetTable() != table)
    binding_.push<XDataTableNameLayerCommand>(table);
  ZnXDataRegistry* store = sources();
  STRU_XDATA_WIDGET_INFO* record = store ? store->GetXDataTableByName(table) : nullptr;
  const int rowCount = store ? store->GetXDataRowCount(table) : 0;
  // A range set earlier for the table wins; otherwise it spans all rows. A 12-row table with
  // nothing set gives 1 to 12, and with only loopEndRow set to 5 it gives 1 to 5. Without a record
  // the start stays as it was. Both values are written straight to the layer, not through a
  // command.
  if (record) {
    const int begin = record->loopBeginSet ? record->loopBeginRow : 1;
    startRow_->setText(QString::number(begin));
    layer()->SetBeginLoopPos(begin);
  }
  const int end = record && record->loopEndSet ? record->loopEndRow : rowCount;
  endRow_->setText(QString::number(end));
  layer()->SetEndLoopPos(end);
}

// Puts a column into the layer's text through the in-place editor, then stores the resulting HTML
// as one command when the editor answers. The table is set on the layer first, because the record,
// the picture and the alignment are looked up by what the layer holds.
void propertyXDataWidget::slotAddItem(QString currentText) {
  if (!layer() || !page())
    return;
  const QString table = source_->currentTableText();
  layer()->SetTable(table);
  if (ZnCGEditGlobalSetting* current = settings())
    current->SetCurXDataTableName(table);
  ZnXDataRegistry* store = sources();
  STRU_XDATA_WIDGET_INFO* record =
      store ? store->GetXDataTableByName(layer()->GetTable()) : nullptr;
  ZnRichTextEditor* editor = InPlaceEditing::editor();
  if (!record || !editor)
    return;
  const int type = getXDataFieldType(*record, currentText);
  editor->setWritingMode(0);
  editor->setAlignment(int(layer()->GetAlignment()));
  // Loads the layer's text only when no edit is open; during one, this would replace what the user
  // has typed so far.
  if (!InPlaceEditing::isEditing())
    editor->setContent(layer()->GetWord());
  // A new id for each insertion keeps two insertions of the same column apart.
  const QString id = QUuid::createUuid().toString();
  const int align = layer()->getPictureAlignType(currentText);
  // A picture column takes the size of its current image, so a 200 by 120 image is inserted at 200
  // by 120 and the layer remembers that size for the column. Without an image it goes in at 30 by
  // 30 and the layer's stored size is left alone.
  if (type == 1) {
    int width = 30;
    int height = 30;
    ZnCG_NS::ImageInfo picture;
    if (ZnXDataImageManager::instance()->findImage(layer()->GetTable(), currentText, picture)) {
      width = picture.pixmap.width();
      height = picture.pixmap.height();
      layer()->setImageWidth(currentText, width);
      layer()->setImageHeight(currentText, height);
    }
    editor->insertImage(currentText, true, align, id, width, height);
  } else {
    editor->insertImage(currentText, false, align, id, -1, -1);
  }
  // The answer comes later: it goes to the page and layer of this edit, and
  // only while both are still there.
  QPointer<ZnCG> page = this->page();
  // A QPointer turns null when its object is destroyed, which is what the callback tests. The
  // callback holds copies, as these locals may be gone when it runs.
  QPointer<QUndoStack> stack = this->undoStack();
  QPointer<ZnXData> layer = this->layer();
  editor->getContent([page, stack, layer](const QString& html) {
    if (!page || !stack || !layer || html.isEmpty())
      return;
    // The command writes the page's first selected layer.
    if (page->SelectedLayer().value(0) != layer.data())
      return;
    // The stack takes ownership of the command and runs its redo during push.
    stack->push(new XDataContentLayerCommand(page, html));
  });
}

void propertyXDataWidget::slotChangeTypeChanged(int index) {
  if (page())
    binding_.push<XDataTypeLayerCommand>(index);
}

void propertyXDataWidget::slotDelayEditFinished() {
  if (page())
    binding_.push<XDataSpeedLayerCommand>(speed_->text().toInt());
}

// kLoopEndless gives true and kLoopOnce false, the same sense in which updateUI reads
// GetCheckLoop().
void propertyXDataWidget::slotLoopTypeChanged(int id) {
  if (page())
    binding_.push<XDataLoopTypeLayerCommand>(id != kLoopOnce);
}

// The row fields follow the click even without a page. Subtracting one undoes the shift made in
// updateUI: kCustomRows (3) is stored as 2.
void propertyXDataWidget::slotLoopDirectionChanged(int id) {
  startRow_->setEnabled(id == kCustomRows);
  endRow_->setEnabled(id == kCustomRows);
  if (page())
    binding_.push<XDataCheckLoopDirectionLayerCommand>(id - 1);
}

// Serves both row fields and tells them apart by sender(), so a direct call, which has no sender,
// does nothing.
void propertyXDataWidget::editingFinished() {
  auto* edit = qobject_cast<ZnLineEdit*>(sender());
  if (!page() || !layer() || (edit != startRow_ && edit != endRow_))
    return;
  const int row = edit->text().toInt();
  ZnXDataRegistry* store = sources();
  // The row is also kept in the table's record, where slotTableNameChanged finds it when the table
  // is chosen again. This write is not part of the undo command below.
  if (STRU_XDATA_WIDGET_INFO* record =
          store ? store->GetXDataTableByName(layer()->GetTable()) : nullptr) {
    if (edit == startRow_) {
      record->loopBeginRow = row;
      record->loopBeginSet = true;
    } else {
      record->loopEndRow = row;
      record->loopEndSet = true;
    }
  }
  if (edit == startRow_)
    binding_.push<XDataBeginLoopPosLayerCommand>(row);
  else
    binding_.push<XDataEndLoopPosPosLayerCommand>(row);
}

void propertyXDataWidget::updateImageSize(QString, QSize size) {
  if (ZnRichTextEditor* editor = InPlaceEditing::editor())
    editor->updatePixmapSize(size.width(), size.height());
}

// Both arguments are ignored; the value is read back from source_, so the editor gets the
// alignment shown there.
void propertyXDataWidget::updatePictureAlignType(QString, ZnCG_NS::PictureAlignType) {
  if (ZnRichTextEditor* editor = InPlaceEditing::editor())
    editor->updatePixmapAligment(source_->pictureAlignType());
}

void propertyXDataWidget::SlotClickedImageColumn(QString text, int width, int height,
                                                 int aligment) {
  // This return comes before the disconnect below, so no path leaves the alignment signal cut off.
  ZnXDataRegistry* store = sources();
  if (!layer() || !store)
    return;
  // Showing the clicked column's alignment must not send it back.
  disconnect(source_, &ZnDataSourceSetWidget::updatePictureAlignType, this,
             &propertyXDataWidget::updatePictureAlignType);
  // A picture column is looked up with its name between double hashes, so Photo becomes ##Photo##;
  // SlotClickedTextColumn passes its text unchanged.
  source_->setColumnData(store->GetXDataTableByName(layer()->GetTable()),
                         QStringLiteral("##") + text + QStringLiteral("##"));
  source_->setImageWidth(width);
  source_->setImageHeight(height);
  source_->setPictureAlignType(aligment);
  connect(source_, &ZnDataSourceSetWidget::updatePictureAlignType, this,
          &propertyXDataWidget::updatePictureAlignType);
}

void propertyXDataWidget::SlotClickedTextColumn(QString text) {
  ZnXDataRegistry* store = sources();
  if (layer() && store)
    source_->setColumnData(store->GetXDataTableByName(layer()->GetTable()), text);
}

// Runs each time the attached layer emits signalUpdateContent, through the connection made in
// afterAttachModel.
void propertyXDataWidget::updateModel() {
  ZnXDataBinder::fill(layer());
}
