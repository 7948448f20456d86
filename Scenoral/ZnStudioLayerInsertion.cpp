/*
 * Turns the insert buttons and menu actions into layer descriptors and adds them to the current
 * page. A slot fills a descriptor from fixed defaults, a file picker or the comment template
 * dialog, then passes it to AddLayer(), which pushes one undo command. Pickers go through
 * addChosen(), which drops an empty choice. PSD files take another way: slotImportPSD() gives the
 * page and path to ImportPSD().
 */
#include "ZnStudioLayerInsertion.h"

#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "ZnStudioPreview.h"
#include "canvas/LayerDescriptor.h"
#include "canvas/LayerFilePickers.h"
#include "canvas/PsdImport.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/commands/AddLayerCommand.h"
#include "dialogs/ZnMsgDlg.h"
#include "http/ZnXDataBinder.h"
#include "ZnWidget/ZnXDataTemplateDlg.h"

#include <QFileDialog>
#include <QPushButton>
#include <QUndoStack>

#include <utility>

namespace {

const QString kDefaultText = QStringLiteral("这是个测试例子！\nZenara带你看世界！~");
const QString kNoSource = QStringLiteral("请选择数据源");
constexpr int kDefaultChannel = 1;

// Sets the type alone; the other fields keep the descriptor's defaults until the caller fills
// them.
LayerDescriptor ofType(ZnCG_NS::CSoureType type) {
  LayerDescriptor d;
  d.type = type;
  return d;
}

}  // namespace

ZnStudioLayerInsertion::ZnStudioLayerInsertion(ZnOnair_Studio* window, const ZnOnair_StudioUi& ui)
    : QObject(window), window_(window) {
  connectCommands(ui);
}

void ZnStudioLayerInsertion::connectCommands(const ZnOnair_StudioUi& ui) {
  connect(ui.m_TextButton, &QPushButton::clicked, this, &ZnStudioLayerInsertion::slotAddWordItem);
  connect(ui.actAddPic, &QAction::triggered, this, &ZnStudioLayerInsertion::slotAddPic);
  connect(ui.actAddPicSerise, &QAction::triggered, this, &ZnStudioLayerInsertion::slotAddPicSerise);
  connect(ui.actAddGif, &QAction::triggered, this, &ZnStudioLayerInsertion::slotAddDymsicPic);
  // The three PSD actions share one slot. The lambdas supply the import kind, which the action's
  // own signal doesn't carry.
  connect(ui.actPsdComposite, &QAction::triggered, this,
          [this] { slotImportPSD(kPsdImportComposite); });
  connect(ui.actPsdLayersAsPictures, &QAction::triggered, this,
          [this] { slotImportPSD(kPsdImportLayersAsPictures); });
  connect(ui.actPsdLayersWithText, &QAction::triggered, this,
          [this] { slotImportPSD(kPsdImportLayersWithText); });
  connect(ui.actAddClock, &QAction::triggered, this, &ZnStudioLayerInsertion::slotAddClock);
  connect(ui.actAddCountDown, &QAction::triggered, this, &ZnStudioLayerInsertion::slotAddCountDown);
  connect(ui.actAddChannel, &QAction::triggered, this, &ZnStudioLayerInsertion::slotAddChannel);
  connect(ui.actAddMovie, &QAction::triggered, this, &ZnStudioLayerInsertion::SlotAddMovieFile);
  connect(ui.actAddXData, &QAction::triggered, this, &ZnStudioLayerInsertion::slotAddXData);
  connect(ui.actCommentHorizontal, &QAction::triggered, this,
          &ZnStudioLayerInsertion::slotAddXDataHorizontalScreen);
  connect(ui.actCommentVertical, &QAction::triggered, this,
          &ZnStudioLayerInsertion::slotAddXDataVerticalScreen);
  connect(ui.actCommentChanging, &QAction::triggered, this,
          &ZnStudioLayerInsertion::slotAddXDataChangingOver);
}

// A file picker answers type 0 when nothing usable was chosen.
void ZnStudioLayerInsertion::addChosen(const LayerDescriptor& descriptor) {
  // A cancelled picker therefore neither stops the preview nor touches the undo stack.
  if (descriptor.type > 0)
    AddLayer(descriptor);
}

void ZnStudioLayerInsertion::AddLayer(const LayerDescriptor& descriptor) {
  // Comes before the page is changed, so the preview doesn't run on while a layer is added.
  window_->preview()->stop();
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  // Without a current page there is no stack to ask for, and the request ends without a message.
  QUndoStack* stack = page ? ZnCGManager::instance()->GetUndoStack(page) : nullptr;
  if (!stack)
    return;
  // Pushing also executes the command, so the layer is added here and nothing more has to be
  // called.
  stack->push(new AddLayerCommand(page, {descriptor}));
  // Keyboard input goes to the canvas again after the click on a button or menu.
  window_->canvas()->setFocus(Qt::OtherFocusReason);
}

void ZnStudioLayerInsertion::slotAddWordItem() {
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_Text);
  d.text = kDefaultText;
  AddLayer(d);
}

void ZnStudioLayerInsertion::slotAddPic() {
  addChosen(ChooseImageLayer(window_));
}

void ZnStudioLayerInsertion::slotAddPicSerise() {
  addChosen(ChooseImageSeriseLayer(window_));
}

void ZnStudioLayerInsertion::slotAddDymsicPic() {
  addChosen(ChooseGifLayer(window_));
}

void ZnStudioLayerInsertion::SlotAddMovieFile() {
  addChosen(ChooseMovieLayer(window_));
}

void ZnStudioLayerInsertion::slotAddClock() {
  AddLayer(ofType(ZnCG_NS::CSoureType_Clock));
}

void ZnStudioLayerInsertion::slotAddCountDown() {
  AddLayer(ofType(ZnCG_NS::CSoureType_Timer));
}

void ZnStudioLayerInsertion::slotAddChannel() {
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_Channel);
  d.channelIndex = kDefaultChannel;
  AddLayer(d);
}

void ZnStudioLayerInsertion::slotAddXData() {
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_XData);
  // The prompt to choose a data source stands in the table name until a real table is set.
  d.tableName = kNoSource;
  d.dataType = 0;
  AddLayer(d);
}

// Asks for a template and builds the part that the three comment layouts share. The callers
// recognise a refusal by the empty text, not by the type: a cancelled dialog still answers with
// the XData type, while too few fields give a default descriptor.
LayerDescriptor ZnStudioLayerInsertion::ChooseCommentTemplate() {
  ZnXDataTemplateDlg dialog(window_);
  if (dialog.exec() != QDialog::Accepted)
    return ofType(ZnCG_NS::CSoureType_XData);
  const QStringList fields = dialog.getFieldTitles();
  // The text pattern below reads fields 0 to 2, so a shorter list must not get past this point.
  if (fields.size() < 3)
    return LayerDescriptor();
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_XData);
  // Fields A, B and C give "##A## ##B##:##C##". The three-argument arg() replaces in one pass, so
  // a title that itself contains "%2" is not expanded again.
  d.text = QStringLiteral("##%1## ##%2##:##%3##").arg(fields[0], fields[1], fields[2]);
  d.dataColumns = dialog.getColumnTitles();
  d.tableName = dialog.getTableName();
  d.dataHeaders = fields;
  // Rows and pictures are read now, with the same field list that becomes the headers, and then
  // moved into the descriptor.
  ZnXDataBinder::Content content = ZnXDataBinder::read(d.tableName, fields);
  d.dataRows = std::move(content.cells);
  d.cellImages = std::move(content.pictures);
  d.dataSourceChosen = true;
  return d;
}

void ZnStudioLayerInsertion::slotAddXDataHorizontalScreen() {
  LayerDescriptor d = ChooseCommentTemplate();
  // An accepted template has at least its # marks in the text, so empty means that nothing was
  // chosen.
  if (d.text.isEmpty())
    return;
  d.dataType = 1;
  d.speed = 300;
  // The blanks after the pattern become part of the layer's text.
  d.text = QStringLiteral("%1     ").arg(d.text);
  AddLayer(d);
}

void ZnStudioLayerInsertion::slotAddXDataVerticalScreen() {
  LayerDescriptor d = ChooseCommentTemplate();
  if (d.text.isEmpty())
    return;
  // The comment layouts differ in dataType: 1 for horizontal, 2 for vertical, 0 for changing over.
  // The first two also set a speed; the last leaves the default.
  d.dataType = 2;
  d.speed = 500;
  AddLayer(d);
}

void ZnStudioLayerInsertion::slotAddXDataChangingOver() {
  LayerDescriptor d = ChooseCommentTemplate();
  if (d.text.isEmpty())
    return;
  // The same value as in slotAddXData(); here the descriptor also carries a chosen table and its
  // rows.
  d.dataType = 0;
  AddLayer(d);
}

void ZnStudioLayerInsertion::slotImportPSD(int type) {
  QFileDialog dialog(window_, QStringLiteral("打开Adobe Photoshop格式文件"), QString(),
                     QStringLiteral("*.psd"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().first();
  // Fetched after the dialog has closed, so the import goes to the page that is current then.
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  if (!page || path.isEmpty())
    return;
  QString error;
  if (ImportPSD(page, path, type, &error))
    return;
  // ImportPSD() reports failure by returning false and puts the text to show into error.
  ZnMsgDlg message(error, 0);
  message.exec();
}
