/*
 * Fills the entry fields from the stored link settings and the list of discovered servers, then
 * keeps the user in the dialog until address, port and password pass their checks. Ask runs it
 * from start to end; picking a server rewrites the address text, and the connect button drives the
 * checks. Only when all of them pass are the values written to the configuration and copied into
 * the members that Ask reads, so a cancelled dialog changes neither. No connection is opened here.
 */
#include "ZnLinkSetDlg.h"

#include "core/ZnConfig.h"
#include "IpOutput/ZnNetworkDiscovery.h"
#include "dialogs/ZnDialogForm.h"
#include "dialogs/ZnMsgDlg.h"

#include <ZnUIUtility/ZnComboBoxListView.h>

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char* const kIpPattern =
    "((25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?\\d)))\\.){3}(25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?\\d))"
    ")";

const char* const kCaptionStyle = "color:rgb(225,225,225);";

// Blocks until the message is dismissed, so the caller returns to a dialog whose entries are still
// in place.
void showText(const QString& text) {
  ZnMsgDlg message(text, 0);
  message.exec();
}

QLabel* makeCaption(QWidget* parent, const char* name, const QString& text) {
  auto* caption = new QLabel(text, parent);
  caption->setObjectName(QString::fromLatin1(name));
  caption->setStyleSheet(QString::fromLatin1(kCaptionStyle));
  return caption;
}

QLineEdit* makeField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setFixedHeight(30);
  field->setFrame(false);
  field->setStyleSheet(ZnDialogForm::LineEditStyle());
  return field;
}

}  // namespace

ZnLinkSetDlg::ZnLinkSetDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  // Must come first: every later line here uses widgets it creates.
  setupUi();
  setTitleBar(m_pTitleBar);
  setWindowFlags(Qt::FramelessWindowHint);

  m_PortEdit->setText(QString::number(ReadLinkPort()));
  // The list model is a shared instance, so the dialog must not change or delete it.
  comboBox->setModel(ZnNetworkDiscovery::instance());
  comboBox->setEditable(true);
  // An editable box reads its items' edit role; the model shows display text.
  comboBox->setEditText(comboBox->itemData(0, Qt::DisplayRole).toString());
  m_PwdEdit->setText(ReadLinkPassword());
  m_PwdEdit->setEchoMode(QLineEdit::Password);

  connect(m_pConnectButton, &QPushButton::clicked, this, &ZnLinkSetDlg::onClickConnect);
  // activated fires for the user's picks only, so setting the model or the text in code does not
  // run the slot.
  connect(comboBox, QOverload<int>::of(&QComboBox::activated), this,
          &ZnLinkSetDlg::SlotCurrentIpChanged);
  connect(m_pCancel, &QPushButton::clicked, this, &QWidget::close);
}

ZnLinkSetDlg::~ZnLinkSetDlg() {
  disconnect(m_pConnectButton, nullptr, this, nullptr);
}

void ZnLinkSetDlg::setupUi() {
  setObjectName(QStringLiteral("ZnLinkSetDlg"));
  resize(312, 225);
  setWindowTitle(QStringLiteral("连接设置"));
  setStyleSheet(QStringLiteral(
      "QDialog#ZnLinkSetDlg{background-color:rgb(99,99,99);border:1px solid black;}"
      "QComboBox{background-color:rgb(58,58,58);color:rgb(183,183,183);border:none;"
      "padding-left:10px;}"
      "QComboBox QAbstractItemView{background-color:white;color:#383838;outline:0px;}"
      "QComboBox QAbstractItemView::item{height:34px;}"
      "QComboBox QAbstractItemView::item:selected{background-color:#FF6927;color:white;}"));

  auto* verticalLayout = new QVBoxLayout(this);
  // The one pixel left at each side keeps the layout off the border drawn by the style sheet.
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(1, 0, 1, 0);

  const ZnDialogForm::TitleRow title =
      ZnDialogForm::MakeTitleRow(this, QStringLiteral("连接设置"), 6);
  m_pTitleBar = title.bar;
  m_pTitleBar->setFixedHeight(30);
  title.layout->setContentsMargins(10, 0, 0, 0);
  label_3 = title.title;
  label_3->setObjectName(QStringLiteral("label_3"));
  m_pClose = title.close;
  verticalLayout->addWidget(m_pTitleBar);

  auto* formLayout = new QFormLayout();
  formLayout->setObjectName(QStringLiteral("formLayout"));
  formLayout->setVerticalSpacing(15);
  formLayout->setContentsMargins(20, 10, 20, 10);
  comboBox = new ZnComboBoxListView(this);
  comboBox->setObjectName(QStringLiteral("comboBox"));
  comboBox->setFixedHeight(30);
  m_PortEdit = makeField(this, "m_PortEdit");
  // Digits only; the range is checked on connecting, with a message.
  m_PortEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_PortEdit));
  m_PwdEdit = makeField(this, "m_PwdEdit");
  formLayout->addRow(makeCaption(this, "label", QStringLiteral("在线设备：")), comboBox);
  formLayout->addRow(makeCaption(this, "label_2", QStringLiteral("端口：")), m_PortEdit);
  formLayout->addRow(makeCaption(this, "label_4", QStringLiteral("连接密码：")), m_PwdEdit);
  verticalLayout->addLayout(formLayout);

  // The stretching spacer takes up spare height, which holds the line and the buttons at the
  // bottom.
  verticalLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setStyleSheet(QStringLiteral("color:rgb(103,103,103);"));
  verticalLayout->addWidget(line);

  auto* buttons = new QHBoxLayout();
  const QMargins margins = buttons->contentsMargins();
  buttons->setContentsMargins(margins.left(), 10, 10, 10);
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  m_pCancel = ZnDialogForm::MakeButton(this, "m_pCancel", QStringLiteral("取消"),
                                       ZnDialogForm::GreyButtonStyle());
  m_pConnectButton = ZnDialogForm::MakeButton(this, "m_pConnectButton", QStringLiteral("连接"),
                                              ZnDialogForm::OrangeButtonStyle());
  // Without focus the two buttons stay out of the Tab order.
  for (QPushButton* button : {m_pCancel, m_pConnectButton}) {
    button->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(button);
  }
  verticalLayout->addLayout(buttons);
}

// The three outputs are written only on acceptance; after a cancel they hold what the caller put
// there. The pointers are not checked and must be valid.
bool ZnLinkSetDlg::Ask(QString* host, int* port, QString* password) {
  ZnLinkSetDlg dialog;
  if (dialog.exec() != QDialog::Accepted)
    return false;
  *host = dialog.address();
  *port = dialog.port();
  *password = dialog.password();
  return true;
}

QString ZnLinkSetDlg::AddressOf(const QString& shown) {
  const int bracket = shown.indexOf(QLatin1Char('('));
  return bracket < 0 ? shown : shown.left(bracket);
}

bool ZnLinkSetDlg::IsValidIpv4(const QString& address) {
  static const QRegularExpression ip(
      QRegularExpression::anchoredPattern(QString::fromLatin1(kIpPattern)));
  return ip.match(address).hasMatch();
}

// Picking a row makes the editable box take the item's edit text; this runs afterwards and puts
// the bare address in its place.
void ZnLinkSetDlg::SlotCurrentIpChanged(int row) {
  const QModelIndex index = comboBox->model()->index(row, 0);
  comboBox->setEditText(AddressOf(index.data(Qt::DisplayRole).toString()));
}

// The checks run in the order address, port, password. The first failure shows its one message and
// returns with the dialog open and nothing stored.
void ZnLinkSetDlg::onClickConnect() {
  // Cut again here, because the text set by the constructor, or typed by the user, can still carry
  // the bracketed part.
  const QString address = AddressOf(comboBox->currentText());
  if (address.isEmpty()) {
    showText(QStringLiteral("地址不能为空"));
    return;
  }
  if (!IsValidIpv4(address)) {
    showText(QStringLiteral("IP地址格式不正确"));
    return;
  }
  const QString portText = m_PortEdit->text();
  if (portText.isEmpty()) {
    showText(QStringLiteral("端口不能为空"));
    return;
  }
  // Taken as 16 bits, a larger number would reach a port nobody chose.
  bool isNumber = false;
  const int port = portText.toInt(&isNumber);
  // The field's validator limits only the count of digits, so 0 and 99999 both get this far. For
  // example 70000 is refused here; cut to 16 bits it would become 4464.
  if (!isNumber || port < kMinPort || port > kMaxPort) {
    showText(QStringLiteral("端口必须是1到65535之间的整数"));
    return;
  }
  const QString password = m_PwdEdit->text();
  if (password.isEmpty()) {
    showText(QStringLiteral("密码不能为空"));
    return;
  }
  // Reached only with all three entries checked, so a refused entry never replaces a stored one.
  // The port is stored as typed: "00080" keeps its zeros in the file, while port_ becomes 80.
  const QString ini = ConfigFilePath();
  const QString group = QLatin1String(kConfigGroup);
  WriteConfigValue(ini, group, QStringLiteral("ip"), address);
  WriteConfigValue(ini, group, QStringLiteral("port"), portText);
  // Stored protected by the settings writer; never in clear.
  WriteConfigValue(ini, group, QStringLiteral("password"), password);
  // Set before accept(), since Ask reads these members as soon as exec() returns.
  address_ = address;
  port_ = port;
  password_ = password;
  accept();
}
