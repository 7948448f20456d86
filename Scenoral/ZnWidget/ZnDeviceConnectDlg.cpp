/*
 * Builds a frameless dialog with a device list, a mode list and two buttons, and writes the choice
 * back to the shared device manager on confirmation. Both lists mirror the manager's own order, so
 * the row numbers are passed back without any translation. Cancelling leaves the manager
 * untouched.
 */
#include "ZnDeviceConnectDlg.h"

#include "SDIOutput/DeckLinkDeviceManager.h"
#include "dialogs/ZnTitlebar.h"

#include <ZnUIUtility/HNsNmLayout.h>
#include <ZnUIUtility/VNsNmLayout.h>
#include <ZnUIUtility/ZnGrayButton.h>
#include <ZnUIUtility/ZnLabel.h>
#include <ZnUIUtility/ZnYellowButton.h>
#include <platform/AppDir.h>

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QListView>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QTextStream>

namespace {

// "qss/default.qss" of the application directory; empty when missing.
QString readDefaultStyleSheet() {
  QFile file(ZnPlatform::AppFilePath(QStringLiteral("qss/default.qss")));
  // A missing sheet is no error: the caller sets an empty style and the dialog still works.
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QTextStream stream(&file);
  // Characters outside ASCII are decoded in the system's locale encoding, so how they read depends
  // on the machine.
  stream.setCodec(QTextCodec::codecForLocale());
  return stream.readAll();
}

QComboBox* makeListCombo(QWidget* parent, const char* objectName) {
  auto* box = new QComboBox(parent);
  // The list view replaces the box's standard popup view; the box takes ownership of it.
  box->setView(new QListView(box));
  box->setObjectName(QString::fromLatin1(objectName));
  return box;
}

}  // namespace

ZnDeviceConnectDlg::ZnDeviceConnectDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setObjectName(QStringLiteral("ZnDeviceConnect"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();

  titleBar_ = new ZnTitlebar(this);
  titleBar_->hideMinimizeButton();
  titleBar_->hideMaximizeButton();
  titleBar_->setMovable(false);
  titleBar_->setTitle(QStringLiteral("输出设备"));
  titleBar_->setProperty("type", QStringLiteral("ZnDeviceConnect_ZnTitlebar"));
  // Setting the style again makes the bar be polished with the type property just set; the
  // property alone would not restyle it.
  titleBar_->setStyle(titleBar_->style());

  auto* deviceCaption = new ZnLabel(this);
  deviceCaption->setText(QStringLiteral("输出设备:"));
  deviceCaption->setAlignment(Qt::AlignCenter);
  devices_ = makeListCombo(this, "ZnComboBox_output_device_combobox_");
  // The manager's model is used directly, so a row here is the device index that slotConnect
  // passes to SelectDevice. Sorting or filtering in between would select another card.
  devices_->setModel(manager->GetDeviceModel());
  auto* deviceRow = new HNsNmLayout();
  deviceRow->setSpacing(15);
  deviceRow->addWidget(deviceCaption);
  deviceRow->addStretch();
  deviceRow->addWidget(devices_);

  auto* modeCaption = new ZnLabel(this);
  modeCaption->setText(QStringLiteral("输出分辨率:"));
  modeCaption->setAlignment(Qt::AlignHCenter);
  modes_ = makeListCombo(this, "output_context_combobox_");
  // Filled in the order of the manager's mode table, which makes the box index equal to the mode
  // index. The current mode can be set only after filling, since an empty box has no entry to
  // select.
  for (int i = 0; i < DeckLinkDeviceManager::kModeCount; ++i)
    modes_->addItem(QString::fromLatin1(DeckLinkDeviceManager::Mode(i).text));
  modes_->setCurrentIndex(manager->GetModeIndex());
  auto* modeRow = new HNsNmLayout();
  modeRow->setSpacing(15);
  modeRow->addWidget(modeCaption);
  modeRow->addWidget(modes_);
  modeRow->addStretch();

  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("ZnDeviceConnect_hLine"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  confirm_ = new ZnYellowButton(this, QStringLiteral("ZnDeviceConnect_confirm"));
  confirm_->setText(QStringLiteral("输出"));
  // Confirming goes through slotConnect, which may keep the dialog open, whereas cancel is tied
  // straight to reject.
  connect(confirm_, &QPushButton::clicked, this, &ZnDeviceConnectDlg::slotConnect);
  cancel_ = new ZnGrayButton(this, QStringLiteral("ZnDeviceConnect_cancel"));
  cancel_->setText(QStringLiteral("取消"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttonRow = new HNsNmLayout();
  buttonRow->setContentsMargins(0, 0, 20, 0);
  buttonRow->setSpacing(10);
  buttonRow->addStretch();
  buttonRow->addWidget(cancel_);
  buttonRow->addWidget(confirm_);

  auto* rows = new VNsNmLayout();
  rows->setSpacing(16);
  rows->setContentsMargins(30, 10, 20, 10);
  rows->addLayout(deviceRow);
  rows->addLayout(modeRow);

  auto* layout = new VNsNmLayout(this);
  layout->setSpacing(10);
  layout->setContentsMargins(0, 0, 0, 10);
  layout->addWidget(titleBar_);
  layout->addLayout(rows);
  layout->addWidget(line);
  layout->addLayout(buttonRow);
  layout->addStretch();

  // A sheet set on the dialog also applies to its children, and the object names given above are
  // what its rules can match. Renaming a widget can therefore lose its styling.
  setStyleSheet(readDefaultStyleSheet());
}

void ZnDeviceConnectDlg::slotConnect() {
  DeckLinkDeviceManager* manager = DeckLinkDeviceManager::instance();
  // Without a card only cancel leaves the dialog.
  if (manager->GetDeviceModel()->rowCount() == 0)
    return;
  // Device and mode are both stored before accept, so whoever waits for the dialog finds the
  // manager up to date when it returns.
  manager->SelectDevice(devices_->currentIndex());
  manager->SetModeIndex(modes_->currentIndex());
  accept();
}
