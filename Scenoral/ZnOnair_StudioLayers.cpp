// The main window's commands that add layers to the current page.
#include "ZnCGEditGlobalSetting.h"
#include "ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "canvas/LayerDescriptor.h"
#include "canvas/LayerFilePickers.h"
#include "canvas/PsdImport.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/commands/AddLayerCommand.h"
#include "dialogs/ZnMsgDlg.h"
#include "http/ZnXDataImageManager.h"
#include "ZnWidget/ZnXDataTemplateDlg.h"

#include <QFileDialog>
#include <QPushButton>
#include <QUndoStack>

namespace {

const QString kDefaultText = QStringLiteral("这是个测试例子！\nZenara带你看世界！~");
const QString kNoSource = QStringLiteral("请选择数据源");
constexpr int kDefaultChannel = 1;

// Fields other than the type keep LayerDescriptor's defaults, so a caller sets just what its layer
// kind needs.
LayerDescriptor ofType(ZnCG_NS::CSoureType type) {
  LayerDescriptor d;
  d.type = type;
  return d;
}

}  // namespace

// Call this once, after the buttons and actions in ui_ exist: a second call would connect every
// command twice, and one click would then add two layers.
void ZnOnair_Studio::connectLayerCommands() {
  connect(ui_.m_TextButton, &QPushButton::clicked, this, &ZnOnair_Studio::slotAddWordItem);
  connect(ui_.actAddPic, &QAction::triggered, this, &ZnOnair_Studio::slotAddPic);
  connect(ui_.actAddPicSerise, &QAction::triggered, this, &ZnOnair_Studio::slotAddPicSerise);
  connect(ui_.actAddGif, &QAction::triggered, this, &ZnOnair_Studio::slotAddDymsicPic);
  // The PSD actions go through lambdas because triggered carries a bool, which a direct connection
  // would hand to slotImportPSD as its int type.
  connect(ui_.actPsdComposite, &QAction::triggered, this,
          [this] { slotImportPSD(kPsdImportComposite); });
  connect(ui_.actPsdLayersAsPictures, &QAction::triggered, this,
          [this] { slotImportPSD(kPsdImportLayersAsPictures); });
  connect(ui_.actPsdLayersWithText, &QAction::triggered, this,
          [this] { slotImportPSD(kPsdImportLayersWithText); });
  connect(ui_.actAddClock, &QAction::triggered, this, &ZnOnair_Studio::slotAddClock);
  connect(ui_.actAddCountDown, &QAction::triggered, this, &ZnOnair_Studio::slotAddCountDown);
  connect(ui_.actAddChannel, &QAction::triggered, this, &ZnOnair_Studio::slotAddChannel);
  connect(ui_.actAddMovie, &QAction::triggered, this, &ZnOnair_Studio::SlotAddMovieFile);
  connect(ui_.actAddXData, &QAction::triggered, this, &ZnOnair_Studio::slotAddXData);
  connect(ui_.actCommentHorizontal, &QAction::triggered, this,
          &ZnOnair_Studio::slotAddXDataHorizontalScreen);
  connect(ui_.actCommentVertical, &QAction::triggered, this,
          &ZnOnair_Studio::slotAddXDataVerticalScreen);
  connect(ui_.actCommentChanging, &QAction::triggered, this,
          &ZnOnair_Studio::slotAddXDataChangingOver);
}

// A file picker answers type 0 when nothing usable was chosen.
void ZnOnair_Studio::addChosen(const LayerDescriptor& descriptor) {
  // A dropped choice never reaches AddLayer, so cancelling a picker leaves a running preview
  // alone.
  if (descriptor.type > 0)
    AddLayer(descriptor);
}

// The common end of the commands that build a descriptor. The preview is stopped first, even when
// there turns out to be no page to add to.
void ZnOnair_Studio::AddLayer(const LayerDescriptor& descriptor) {
  stopPreview();
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  // Without a page the stack stays null, so the one test below covers both a missing page and a
  // missing stack.
  QUndoStack* stack = page ? ZnCGManager::instance()->GetUndoStack(page) : nullptr;
  if (!stack)
    return;
  // push() takes ownership of the command and runs its redo() at once, so this line is what adds
  // the layer; adding it separately as well would do it twice.
  stack->push(new AddLayerCommand(page, {descriptor}));
  canvas_->setFocus(Qt::OtherFocusReason);
}

void ZnOnair_Studio::slotAddWordItem() {
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_Text);
  d.text = kDefaultText;
  AddLayer(d);
}

void ZnOnair_Studio::slotAddPic() {
  addChosen(ChooseImageLayer(this));
}

void ZnOnair_Studio::slotAddPicSerise() {
  addChosen(ChooseImageSeriseLayer(this));
}

void ZnOnair_Studio::slotAddDymsicPic() {
  addChosen(ChooseGifLayer(this));
}

void ZnOnair_Studio::SlotAddMovieFile() {
  addChosen(ChooseMovieLayer(this));
}

void ZnOnair_Studio::slotAddClock() {
  AddLayer(ofType(ZnCG_NS::CSoureType_Clock));
}

void ZnOnair_Studio::slotAddCountDown() {
  AddLayer(ofType(ZnCG_NS::CSoureType_Timer));
}

void ZnOnair_Studio::slotAddChannel() {
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_Channel);
  d.channelIndex = kDefaultChannel;
  AddLayer(d);
}

void ZnOnair_Studio::slotAddXData() {
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_XData);
  // The table name here is a prompt to choose a data source, not a table, and dataSourceChosen is
  // not set as it is in ChooseCommentTemplate.
  d.tableName = kNoSource;
  d.dataType = 0;
  AddLayer(d);
}

// Cancelling returns a descriptor that already has the XData type but no text, and fewer than
// three fields returns a default one. Callers therefore test the text, not the type, to see
// whether a template was chosen.
LayerDescriptor ZnOnair_Studio::ChooseCommentTemplate() {
  ZnXDataTemplateDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return ofType(ZnCG_NS::CSoureType_XData);
  const QStringList fields = dialog.getFieldTitles();
  if (fields.size() < 3)
    return LayerDescriptor();
  LayerDescriptor d = ofType(ZnCG_NS::CSoureType_XData);
  // The fields Name, Time and Text give "##Name## ##Time##:##Text##". Passing all three in one
  // arg() call keeps a title that itself contains "%2" from being substituted again. Fields after
  // the third stay out of the text but still go into the headers and the queries below.
  d.text = QStringLiteral("##%1## ##%2##:##%3##").arg(fields[0], fields[1], fields[2]);
  d.dataColumns = dialog.getColumnTitles();
  d.tableName = dialog.getTableName();
  d.dataHeaders = fields;
  // Rows and images are looked up with the same table and field list, so tableName must be set
  // before both calls.
  d.dataRows = ZnCGEditGlobalSetting::instance()->GetXDataContent(d.tableName, fields);
  d.cellImages = ZnXDataImageManager::instance()->getImages(d.tableName, fields);
  d.dataSourceChosen = true;
  return d;
}

void ZnOnair_Studio::slotAddXDataHorizontalScreen() {
  LayerDescriptor d = ChooseCommentTemplate();
  if (d.text.isEmpty())
    return;
  d.dataType = 1;
  d.speed = 300;
  // Five spaces are appended to the template text. This has to follow the empty check, since the
  // padded text is never empty.
  d.text = QStringLiteral("%1     ").arg(d.text);
  AddLayer(d);
}

void ZnOnair_Studio::slotAddXDataVerticalScreen() {
  LayerDescriptor d = ChooseCommentTemplate();
  if (d.text.isEmpty())
    return;
  d.dataType = 2;
  d.speed = 500;
  AddLayer(d);
}

void ZnOnair_Studio::slotAddXDataChangingOver() {
  LayerDescriptor d = ChooseCommentTemplate();
  if (d.text.isEmpty())
    return;
  d.dataType = 0;
  AddLayer(d);
}

void ZnOnair_Studio::slotImportPSD(int type) {
  QFileDialog dialog(this, QStringLiteral("打开Adobe Photoshop格式文件"), QString(),
                     QStringLiteral("*.psd"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // This mode limits the choice to a single existing file, which is why first() below is the whole
  // selection.
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().first();
  // The page is fetched after exec(), which runs its own event loop, so the import goes to the
  // page that is current once the dialog has closed.
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  if (!page || path.isEmpty())
    return;
  QString error;
  // Success ends silently; on failure the text ImportPSD left in error is shown to the user.
  if (ImportPSD(page, path, type, &error))
    return;
  ZnMsgDlg message(error, 0);
  message.exec();
}
