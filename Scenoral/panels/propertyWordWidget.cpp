/*
 * Edits font, size, style, colour, alignment, direction and letter spacing of the selected text
 * layers. While text is edited in place, a change goes to the shared editor and in some cases
 * directly to the first layer; otherwise it is pushed as an undo command through binding_. Letter
 * spacing has only the command. The controls are refreshed from the layers by updateUI and from
 * the editor by SlotUpdateFontStyle. The word-art dialog works on the same page and layers, so
 * binding and releasing are passed on to it.
 */
#include "propertyWordWidget.h"

#include "InPlaceEditing.h"
#include "core/ZnCGManager.h"
#include "canvas/ZnRichTextEditor.h"
#include "canvas/commands/LayerPropertyCommands.h"
#include "core/ZnStyleSheet.h"
#include "wordartWidget.h"

#include <ZnCG/SourceItem/ZnCGWord.h>
#include <ZnCG/ZnCG.h>
#include <ZnUIUtility/ZnButton.h>
#include <ZnUIUtility/ZnComboBox.h>

#include <QAction>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kWhite = QStringLiteral("#FFFFFF");

ZnComboBox* typedBox(QWidget* parent, const char* type) {
  auto* box = new ZnComboBox(parent);
  box->setObjectName(QStringLiteral("ZnComboBox"));
  box->setProperty("type", QString::fromLatin1(type));
  box->setStyle(box->style());
  return box;
}

QPushButton* toolButton(QWidget* parent, const char* name, const QString& tip, bool checkable) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(tip);
  button->setCheckable(checkable);
  return button;
}

// The sizes offered: standard sizes with 60 after 48, then two larger ones.
QStringList sizeItems() {
  // The empty first item is what mixed sizes show; slotSizeIndexChanged ignores it.
  QStringList items{QString()};
  int last = 0;
  for (int size : QFontDatabase::standardSizes()) {
    items << QString::number(size);
    last = size;
    if (size == 48) {
      items << QStringLiteral("60");
      last = 60;
    }
  }
  // With a standard list that ends at 72 this adds 96 and 120. last also counts the inserted 60,
  // so the extra sizes stay above it even if the list stops at 48.
  items << QString::number(last + 24) << QString::number(last + 48);
  return items;
}

}  // namespace

propertyWordWidget::propertyWordWidget(QWidget* parent)
    : QWidget(parent),
      binding_(this, &propertyWordWidget::slotDataUpdate, &propertyWordWidget::detachModel,
               &propertyWordWidget::clearCG) {
  setObjectName(QStringLiteral("propertyWordWidget"));
  setContentsMargins(0, 0, 0, 0);
  ApplyOwnStyleSheet(this);
  editor_ = InPlaceEditing::editor();
  buildControls();
  buildLayout();
  // Must exist before a page or layer is bound, since the bind and release methods below use it
  // unchecked. It has no parent, so the destructor deletes it.
  wordArt_ = new wordartWidget(nullptr);

  connect(fontBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { slotFontIndexChanged(fontBox_->itemText(index)); });
  connect(sizeBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [this](int index) { slotSizeIndexChanged(sizeBox_->itemText(index)); });
  connect(addSize_, &QPushButton::clicked, this, &propertyWordWidget::slotAddSizeClicked);
  connect(bold_, &QPushButton::clicked, this, &propertyWordWidget::slotBoldClicked);
  connect(italic_, &QPushButton::clicked, this, &propertyWordWidget::slotItalicClicked);
  connect(underline_, &QPushButton::clicked, this, &propertyWordWidget::slotUnderlineClicked);
  connect(color_, &QPushButton::clicked, this, &propertyWordWidget::slotColorClicked);
  connect(spacingMenu_, &QMenu::triggered, this, &propertyWordWidget::SlotSetLetterSpacing);
  for (QAction* action : directionActions_)
    connect(action, &QAction::triggered, this, &propertyWordWidget::slotDirectionClicked);
  connect(alignGroup_, &QButtonGroup::idClicked, this, &propertyWordWidget::slotJustifyClicked);
  connect(wordArtButton_, &QPushButton::clicked, this, &propertyWordWidget::slotShowWordDart);
  if (editor_)
    connect(editor_, &ZnRichTextEditor::SignalUpdateFontStyle, this,
            &propertyWordWidget::SlotUpdateFontStyle);
}

propertyWordWidget::~propertyWordWidget() {
  delete wordArt_;
}

void propertyWordWidget::buildControls() {
  fontBox_ = typedBox(this, "propertyWordWidget_Combox_Font");
  {
    // A temporary QFontComboBox supplies the family names; only the texts are copied, and it is
    // gone at the end of the block.
    QFontComboBox families;
    for (int i = 0; i < families.count(); ++i)
      fontBox_->addItem(families.itemText(i));
  }
  sizeBox_ = typedBox(this, "propertyWordWidget_Combox_Size");
  sizeBox_->setEditable(true);
  sizeBox_->addItems(sizeItems());
  addSize_ = toolButton(this, "Button_AddSize", QStringLiteral("增大字号"), false);

  spacingButton_ = toolButton(this, "Button_LeterSpacing", QStringLiteral("调整字间距"), false);
  spacingMenu_ = new QMenu(spacingButton_);
  for (int i = 0; i < spacingValues_.size(); ++i) {
    // The text is ten times the spacing: an entry reading 5 is pushed as 0.5, and updateUI
    // multiplies by ten to find it again.
    QAction* action = spacingMenu_->addAction(QString::number(spacingValues_[i]));
    action->setCheckable(true);
    action->setData(i);
  }
  spacingButton_->setMenu(spacingMenu_);

  directionButton_ = toolButton(this, "Button_Direction", QStringLiteral("调整文字方向"), false);
  auto* directionMenu = new QMenu(directionButton_);
  directionMenu->setObjectName(QStringLiteral("IconMenu"));
  const QString directionTexts[3] = {QStringLiteral("横排"), QStringLiteral("竖排"),
                                     QStringLiteral("竖排(堆积)")};
  for (int i = 0; i < 3; ++i) {
    directionActions_[i] = directionMenu->addAction(directionTexts[i]);
    directionActions_[i]->setCheckable(true);
  }
  directionButton_->setMenu(directionMenu);

  bold_ = toolButton(this, "Button_Bold", QStringLiteral("加粗"), true);
  italic_ = toolButton(this, "Button_Italic", QStringLiteral("斜体"), true);
  underline_ = toolButton(this, "Button_Underline", QStringLiteral("下划线"), true);
  color_ = toolButton(this, "Button_Color", QStringLiteral("字体颜色"), false);
  wordArtButton_ = new ZnButton(QStringLiteral("m_wordart"), this);
  wordArtButton_->setToolTip(QStringLiteral("艺术字设置"));
  alignGroup_ = new QButtonGroup(this);
  alignGroup_->setExclusive(true);
  // The ids are Qt alignment values, cast back in slotJustifyClicked: 1 is AlignLeft, 2 is
  // AlignRight and 132 is AlignCenter, that is 4 horizontal plus 128 vertical.
  alignGroup_->addButton(toolButton(this, "Button_Left", QStringLiteral("字内左对齐"), true), 1);
  alignGroup_->addButton(toolButton(this, "Button_Center", QStringLiteral("字内居中对齐"), true),
                         132);
  alignGroup_->addButton(toolButton(this, "Button_Right", QStringLiteral("字内右对齐"), true), 2);
}

void propertyWordWidget::buildLayout() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(9, 0, 0, 0);
  layout->setSpacing(9);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setStyleSheet(QStringLiteral(
      "background-color: rgb(103, 103, 103);\nmargin-top:10px;\nmargin-bottom:10px;"));
  layout->addWidget(separator);
  auto* rows = new QVBoxLayout;
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(5);
  auto* first = new QHBoxLayout;
  first->setContentsMargins(2, 0, 0, 0);
  for (QWidget* widget : std::initializer_list<QWidget*>{fontBox_, sizeBox_, addSize_,
                                                         spacingButton_, directionButton_})
    first->addWidget(widget);
  auto* second = new QHBoxLayout;
  second->setSpacing(4);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{bold_, italic_, underline_, color_, wordArtButton_,
                                       alignButton(1), alignButton(132), alignButton(2)})
    second->addWidget(widget);
  rows->addLayout(first);
  rows->addLayout(second);
  layout->addLayout(rows);
}

QPushButton* propertyWordWidget::alignButton(int id) const {
  // Null for an id without a button, so callers that pass an alignment read from a layer or the
  // editor test the result.
  return qobject_cast<QPushButton*>(alignGroup_->button(id));
}

void propertyWordWidget::setCG(ZnCG* page) {
  // Drops the old page and its layers first, so layers have to be set after the page.
  clearCG();
  binding_.bindPage(page);
  wordArt_->setCG(page);
}

void propertyWordWidget::clearCG() {
  wordArt_->clearCG();
  detachModel();
  binding_.releasePage();
}

void propertyWordWidget::setLayers(const QList<ZnCGWord*>& layers) {
  if (!binding_.bindLayers(layers))
    return;
  wordArt_->setLayers(binding_.layers());
  updateUI();
}

// Serves both the binding's callback and clearCG, whose call names no layer. The controls keep
// what they last showed, as nothing is redrawn here.
void propertyWordWidget::detachModel(QObject* layer) {
  binding_.releaseLayer(layer);
  wordArt_->detachModel(layer);
}

void propertyWordWidget::slotDataUpdate(ZnCG_NS::CG_Update_Level level) {
  if (int(level) & (ZnCG_NS::CG_Update_Content | ZnCG_NS::CG_Update_ShowModel))
    updateUI();
}

// The item of that size becomes current, so that the next size button goes
// on from it; a size the list lacks is only shown.
void propertyWordWidget::showSize(const QString& text) {
  // Mixed sizes come as an empty text, which matches the empty first item, so the next size button
  // then starts from the first standard size.
  const int item = sizeBox_->findText(text);
  if (item >= 0)
    sizeBox_->setCurrentIndex(item);
  else
    sizeBox_->setEditText(text);
}

// The family as the layers store it: a family this machine lacks (it draws
// the text with a substitute) is not an item, and no item stands in for it;
// mixed families show nothing.
void propertyWordWidget::showFamily(const QString& family) {
  // Callers must block the box's signals: a change to index -1 would otherwise run
  // slotFontIndexChanged with an empty name.
  const int item = family.isEmpty() ? -1 : fontBox_->findText(family);
  fontBox_->setPlaceholderText(item < 0 ? family : QString());
  fontBox_->setCurrentIndex(item);
}

void propertyWordWidget::showColor(const QString& name) {
  // Kept as the colour the dialog in slotColorClicked starts from.
  colorName_ = name;
  color_->setStyleSheet(QStringLiteral("background-color: %1;").arg(name));
}

void propertyWordWidget::updateUI() {
  ZnCGWord* first = binding_.first();
  if (!first)
    return;
  // Setting the index of these two boxes emits the signal that pushes a command, hence the
  // blockers. The buttons and actions need none: setChecked emits neither clicked, triggered nor
  // idClicked.
  const QSignalBlocker blockFont(fontBox_);
  const QSignalBlocker blockSize(sizeBox_);
  const int size = first->GetBondSize();
  QString family = first->GetFont().family();
  const int direction = first->GetTextDirection();
  bool bold = first->GetBold();
  bool italic = first->GetItalic();
  bool underline = first->GetUnderLine();
  QString colour = first->GetColor().name();
  const int alignment = int(first->GetAlignment());
  const double spacing = first->GetLetterSpacing();
  bool sizeMixed = false, directionMixed = false, alignMixed = false, spacingMixed = false;
  bool dataLayer = false;
  // Folds the layers into one display state with the first as reference. On a difference the
  // family becomes empty and the colour white, and both stay so; size, direction, alignment and
  // spacing only raise a flag. Bold, italic and underline show as set only if all layers have
  // them: a bold and a plain layer show unchecked, and the next click sends true.
  for (ZnCGWord* layer : binding_.layers()) {
    sizeMixed = sizeMixed || layer->GetBondSize() != size;
    if (layer->GetFont().family() != family)
      family.clear();
    directionMixed = directionMixed || layer->GetTextDirection() != direction;
    bold = bold && layer->GetBold();
    italic = italic && layer->GetItalic();
    underline = underline && layer->GetUnderLine();
    if (layer->GetColor().name() != colour)
      colour = kWhite;
    alignMixed = alignMixed || int(layer->GetAlignment()) != alignment;
    spacingMixed = spacingMixed || layer->GetLetterSpacing() != spacing;
    dataLayer = dataLayer || layer->ItemType() == ZnCG_NS::CSoureType_XData;
  }
  // One layer of type CSoureType_XData is enough to lock the direction for the whole selection.
  directionButton_->setEnabled(!dataLayer);
  for (int i = 0; i < 3; ++i)
    directionActions_[i]->setChecked(!directionMixed && direction == i);
  showSize(sizeMixed ? QString() : QString::number(size));
  showFamily(family);
  bold_->setChecked(bold);
  italic_->setChecked(italic);
  underline_->setChecked(underline);
  const QList<QAction*> spacingActions = spacingMenu_->actions();
  for (int i = 0; i < spacingActions.size(); ++i) {
    // Compared with a tolerance, because dividing by ten and multiplying again may not give back
    // the exact value.
    const bool match = !spacingMixed && std::abs(spacingValues_[i] - spacing * 10) < 1e-6;
    spacingActions[i]->setChecked(match);
  }
  // Letter spacing has no path through the editor; its button is off while the first layer is
  // being edited.
  spacingButton_->setEnabled(!first->IsInEdit());
  showColor(colour);
  // An exclusive group keeps one button checked: let go of that while clearing.
  alignGroup_->setExclusive(false);
  for (QAbstractButton* button : alignGroup_->buttons())
    button->setChecked(false);
  alignGroup_->setExclusive(true);
  // With mixed alignments, or one that matches no button, all three stay unchecked.
  if (!alignMixed && alignButton(alignment))
    alignButton(alignment)->setChecked(true);
}

void propertyWordWidget::slotFontIndexChanged(QString family) {
  if (InPlaceEditing::isEditing() && editor_) {
    editor_->setFontName(family);
    return;
  }
  binding_.push<FontNameLayerCommad>(family);
}

void propertyWordWidget::slotSizeIndexChanged(QString text) {
  bool ok = false;
  const int size = text.toInt(&ok);
  // The empty item, typed words and sizes below 1 point set nothing.
  if (!ok || size < 1)
    return;
  if (InPlaceEditing::isEditing() && editor_) {
    ZnCGWord* first = binding_.first();
    // The layer is set directly only when getSelectState() is true. holdStateBeforeStyling has to
    // come before the setter, or the held state would already contain the new size.
    if (first && editor_->getSelectState()) {
      InPlaceEditing::holdStateBeforeStyling(first);
      first->SetBondSize(size);
    }
    editor_->setFontSize(size);
    return;
  }
  binding_.push<FontSizeLayerCommad>(size);
}

void propertyWordWidget::slotAddSizeClicked() {
  // Moving the index emits currentIndexChanged, so the new size takes the same route as one picked
  // by hand: from 48 this goes to 60. At the last item nothing happens.
  const int next = sizeBox_->currentIndex() + 1;
  if (next < sizeBox_->count())
    sizeBox_->setCurrentIndex(next);
}

void propertyWordWidget::slotDirectionClicked() {
  QObject* action = sender();
  // The action's place in directionActions_ is the direction value; a sender other than the first
  // two counts as 2.
  const int direction = action == directionActions_[0] ? 0 : action == directionActions_[1] ? 1 : 2;
  if (InPlaceEditing::isEditing() && editor_) {
    // The direction goes to the first layer without the getSelectState() test that size and bold
    // use.
    if (ZnCGWord* first = binding_.first()) {
      InPlaceEditing::holdStateBeforeStyling(first);
      first->SetTextDirection(ZnCG_NS::TextDirection(direction));
    }
    editor_->setWritingMode(direction);
    return;
  }
  binding_.push<FontDirectionLayerCommad>(ZnCG_NS::TextDirection(direction));
}

namespace {

// While editing: the first layer takes the change directly when it applies
// to the whole text (the edit's step undoes it), then the editor's page gets
// it.
template <typename Direct, typename EditorCall>
void applyWhileEditing(ZnRichTextEditor* editor, ZnCGWord* first, Direct direct, EditorCall call) {
  if (first && editor->getSelectState()) {
    InPlaceEditing::holdStateBeforeStyling(first);
    direct(first);
  }
  call(editor);
}

}  // namespace

void propertyWordWidget::slotBoldClicked(bool b) {
  if (InPlaceEditing::isEditing() && editor_) {
    applyWhileEditing(
        editor_, binding_.first(), [b](ZnCGWord* l) { l->SetBold(b); },
        [b](ZnRichTextEditor* e) { e->setBold(b); });
    return;
  }
  binding_.push<FontBoldLayerCommad>(b);
}

void propertyWordWidget::slotItalicClicked(bool b) {
  if (InPlaceEditing::isEditing() && editor_) {
    applyWhileEditing(
        editor_, binding_.first(), [b](ZnCGWord* l) { l->SetItalic(b); },
        [b](ZnRichTextEditor* e) { e->setItalic(b); });
    return;
  }
  binding_.push<FontItalicLayerCommad>(b);
}

void propertyWordWidget::slotUnderlineClicked(bool b) {
  if (InPlaceEditing::isEditing() && editor_) {
    applyWhileEditing(
        editor_, binding_.first(), [b](ZnCGWord* l) { l->SetUnderLine(b); },
        [b](ZnRichTextEditor* e) { e->setUnderline(b); });
    return;
  }
  binding_.push<FontUnderlineLayerCommad>(b);
}

void propertyWordWidget::slotColorClicked() {
  const QColor colour =
      QColorDialog::getColor(QColor(colorName_), nullptr, QStringLiteral("选择颜色"));
  // An invalid colour means the dialog was cancelled, so neither layer nor editor is changed.
  if (!colour.isValid())
    return;
  if (InPlaceEditing::isEditing() && editor_) {
    applyWhileEditing(
        editor_, binding_.first(), [colour](ZnCGWord* l) { l->SetColor(colour); },
        [colour](ZnRichTextEditor* e) { e->setForeColor(colour); });
    return;
  }
  binding_.push<FontColorLayerCommad>(colour);
}

void propertyWordWidget::slotJustifyClicked(int id) {
  if (InPlaceEditing::isEditing() && editor_) {
    if (ZnCGWord* first = binding_.first()) {
      InPlaceEditing::holdStateBeforeStyling(first);
      // The button id is the Qt alignment value itself, so it is cast to flags without a table;
      // the editor and the command take the plain number.
      first->SetAlignment(QFlags<Qt::AlignmentFlag>(id));
    }
    editor_->setAlignment(id);
    return;
  }
  binding_.push<FontAlignmentLayerCommad>(id);
}

void propertyWordWidget::slotShowWordDart() {
  wordArt_->exec();
}

void propertyWordWidget::SlotSetLetterSpacing(QAction* action) {
  // Read from the action's text and not its data, so the menu texts must stay plain numbers.
  binding_.push<WordLayerLetterSpacingCommad>(action->text().toDouble() / 10.0);
}

void propertyWordWidget::SlotUpdateFontStyle() {
  if (!editor_)
    return;
  // Showing the editor's style must not send it back as a new edit, which a change of index would
  // do.
  const QSignalBlocker blockFont(fontBox_);
  const QSignalBlocker blockSize(sizeBox_);
  const double size = editor_->fontSize();
  // A size of -1 shows as empty. The format drops trailing zeros, so 12.0 becomes 12 and can match
  // a list item, while 12.5 is only shown.
  showSize(size == -1 ? QString() : QString::number(size, 'g', 6));
  QString family = editor_->fontName();
  // With single quotes left around it, a name would not match its item in the font box.
  family.remove(QLatin1Char('\''));
  showFamily(family);
  bold_->setChecked(editor_->isBold());
  italic_->setChecked(editor_->isItalic());
  underline_->setChecked(editor_->isUnderline());
  showColor(editor_->foreColor());
  const int alignment = int(editor_->alignment());
  // For an alignment without a button the previous mark stays, unlike in updateUI, which clears
  // the group first.
  if (QPushButton* button = alignButton(alignment))
    button->setChecked(true);
}
