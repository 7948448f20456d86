/*
 * Shows the login form, hands the typed account to the shared session and acts on the session's
 * answer. login() checks the fields, marks the dialog as waiting and emits SignalLogin. A queued
 * connection then runs SlotLogin from the event loop, and that starts the session's login. The
 * result comes back through the session's signalLogin to soltLoginRet, which frees the button and,
 * on success, saves the fields if this dialog sent them and accepts. The waiting_ flag tells the
 * dialog's own login from one started elsewhere, and setWaiting mirrors it in a count shared by
 * the dialogs.
 */
#include "ZnXWeiboDataLoginDlg.h"

#include "core/WeiboInfo.h"
#include "XDataDialogRules.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnTitlebar.h"
#include "http/ZnServiceSettings.h"
#include "requestData/ZnXWeiboDataLogin.h"

#include <HNsNmLayout.h>
#include <ZnButton.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kLoginText = "登录";
const char* const kLoggingInText = "登录中...";
const char* const kAgreementPath = "/html/user_protocol.htm";

// The number of dialogs whose waiting_ is true. It is changed in setWaiting() alone, which keeps
// it equal to the sum of the flags. It is a plain int, so the dialogs must stay on the GUI thread.
int g_waitingDialogs = 0;

ZnLabel* textLabel(const char* objectName, const QString& text, QWidget* parent) {
  auto* label = new ZnLabel(QString::fromLatin1(objectName), parent);
  label->resetDefaultObjectName();
  label->setText(text);
  return label;
}

QFrame* verticalLine(const char* objectName, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(objectName));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The icon, line and edit arrive as children of the dialog. Adding them to the layout installed on
// the row makes them children of the row, so they move and die with it.
QFrame* fieldRow(const char* objectName, ZnLabel* icon, QFrame* line, ZnLineEdit* edit,
                 QWidget* parent) {
  auto* row = new QFrame(parent);
  row->setObjectName(QString::fromLatin1(objectName));
  auto* layout = new HNsNmLayout(row);
  layout->addWidget(icon);
  layout->addWidget(line);
  layout->addWidget(edit);
  return row;
}

}  // namespace

ZnXWeiboDataLoginDlg::ZnXWeiboDataLoginDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setObjectName(QStringLiteral("ZnXWeiboDataLoginDlg"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  autoLoginTimer_ = new QTimer(this);
  autoLoginTimer_->setSingleShot(true);
  buildForm();
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
  // The session is shared and signals logins that other code started too, so soltLoginRet has to
  // sort them out. With this dialog as the receiver, Qt drops the connection when the dialog is
  // destroyed.
  connect(ZnXWeiboDataLogin::instance(), &ZnXWeiboDataLogin::signalLogin, this,
          &ZnXWeiboDataLoginDlg::soltLoginRet);
  // Queued, so the click handler returns before the session's login starts. A direct connection
  // would run that login inside login(), before the event loop could paint the busy button.
  connect(this, &ZnXWeiboDataLoginDlg::SignalLogin, this, &ZnXWeiboDataLoginDlg::SlotLogin,
          Qt::QueuedConnection);
  connect(autoLoginTimer_, &QTimer::timeout, this, &ZnXWeiboDataLoginDlg::login);
}

ZnXWeiboDataLoginDlg::~ZnXWeiboDataLoginDlg() {
  // A dialog destroyed before its result arrives takes its share out of the count. Otherwise
  // isWaitingForLogin() would stay true for the rest of the run.
  setWaiting(false);
}

bool ZnXWeiboDataLoginDlg::isWaitingForLogin() {
  return g_waitingDialogs > 0;
}

void ZnXWeiboDataLoginDlg::setWaiting(bool waiting) {
  // A repeated value must not move the count. soltLoginRet clears the flag for foreign results as
  // well; without this check such a result would take the count from 0 to -1, and the next real
  // wait would bring it just to 0 and go unnoticed.
  if (waiting == waiting_)
    return;
  waiting_ = waiting;
  g_waitingDialogs += waiting ? 1 : -1;
}

void ZnXWeiboDataLoginDlg::buildForm() {
  WeiboInfo* saved = WeiboInfo::instance();
  const QString title = QStringLiteral("登录ScenoralTarvo版");
  // Shown at start without a parent: the window lists name it too.
  setWindowTitle(title);
  ZnTitlebar* titlebar = XDataDialogRules::addTitlebar(
      this, title, QStringLiteral("ZnXWeiboDataLoginDlg_ZnTitlebar"));

  ZnLabel* heading =
      textLabel("ZnXWeiboDataLoginDlg_title", QStringLiteral("登录您的Zenara账号"), this);
  heading->setAlignment(Qt::AlignCenter);
  heading->setProperty("type", QStringLiteral("ZnXWeiboDataLoginDlg_title"));

  m_lineAccount = new ZnLineEdit(this);
  m_lineAccount->setPlaceholderText(QStringLiteral("请输入Zenara账号"));
  m_lineAccount->setText(saved->account());
  m_lineAccount->setProperty("type", QStringLiteral("ZnXWeiboDataLoginDlg_m_lineAccount"));
  QFrame* accountRow =
      fieldRow("accountWidget", new ZnLabel(QStringLiteral("ZnXWeiboDataLoginDlg_account"), this),
               verticalLine("ZnXWeiboDataLoginDlg_vLineAccount", this), m_lineAccount, this);
  accountRow->layout()->setAlignment(Qt::AlignCenter);

  m_linePassword = new ZnLineEdit(this);
  m_linePassword->setText(saved->password());
  m_linePassword->setEchoMode(QLineEdit::Password);
  m_linePassword->setPlaceholderText(QStringLiteral("请输入登录密码"));
  m_linePassword->setProperty("type", QStringLiteral("ZnXWeiboDataLoginDlg_m_linePassword"));
  QFrame* passwordRow =
      fieldRow("passwordWidget", new ZnLabel(QStringLiteral("ZnXWeiboDataLoginDlg_password"), this),
               verticalLine("ZnXWeiboDataLoginDlg_vLinePassword", this), m_linePassword, this);

  m_checkBoxRemberPassword = new QCheckBox(QStringLiteral("记住密码"), this);
  m_checkBoxRemberPassword->setObjectName(QStringLiteral("m_checkBoxRemberPassword"));
  m_checkBoxRemberPassword->setChecked(saved->isRememberPassword());
  m_checkBoxAutoLogin = new QCheckBox(QStringLiteral("自动登录"), this);
  m_checkBoxAutoLogin->setObjectName(QStringLiteral("m_checkBoxAutoLogin"));
  m_checkBoxAutoLogin->setChecked(saved->isAutoLogin());
  auto* options = new HNsNmLayout;
  options->addWidget(m_checkBoxRemberPassword);
  options->addStretch();
  options->addWidget(m_checkBoxAutoLogin);

  m_confirm = new ZnYellowButton(this);
  m_confirm->setProperty("type", QStringLiteral("ZnXWeiboDataLoginDlg_m_confirm"));
  m_confirm->setText(QString::fromUtf8(kLoginText));
  connect(m_confirm, &QPushButton::clicked, this, &ZnXWeiboDataLoginDlg::login);

  auto* agreementButton =
      new ZnButton(QStringLiteral("ZnXWeiboDataLoginDlg_readAndAgreeButton"), this);
  agreementButton->setText(QStringLiteral("《Zenara用户使用协议》"));
  agreementButton->setCursor(Qt::PointingHandCursor);
  connect(agreementButton, &QPushButton::clicked, this, &ZnXWeiboDataLoginDlg::slotsAgree);
  auto* agreement = new HNsNmLayout;
  agreement->addWidget(textLabel("ZnXWeiboDataLoginDlg_readAndAgree",
                                 QStringLiteral("登录即代表您已阅读并同意"), this));
  agreement->addWidget(agreementButton);

  ZnLabel* reminder =
      textLabel("ZnXWeiboDataLoginDlg_reminder",
                QStringLiteral("温馨提示：\n若需使用微博数据功能，需先在Zenara管理后台绑定\n"
                               "微博账号,并在此处登录Zenara账号。\n\n管理后台：") +
                    CloudAdminSiteUrl(),
                this);

  auto* inner = new QVBoxLayout;
  inner->setSpacing(10);
  inner->setContentsMargins(25, 0, 30, 30);
  inner->addWidget(heading);
  inner->addWidget(accountRow);
  inner->addWidget(passwordRow);
  inner->addLayout(options);
  inner->addWidget(m_confirm);
  inner->addLayout(agreement);
  inner->addWidget(reminder);
  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(10);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(titlebar);
  outer->addLayout(inner);
}

void ZnXWeiboDataLoginDlg::showEvent(QShowEvent* event) {
  ZnCGBaseDlg::showEvent(event);
  // With a parent the window gets a fixed size of 336 by 446 and a place measured from the
  // parent's middle. A parent at 100, 100 that is 1000 wide and 800 high gives left 100 + 500 -
  // 140 = 460 and top 100 + 400 - 223 = 277. Without a parent the window keeps the place it was
  // given.
  if (QWidget* parent = parentWidget()) {
    setGeometry(parent->x() + parent->width() / 2 - 140, parent->y() + parent->height() / 2 - 223,
                336, 446);
  }
  ZnXWeiboDataLogin* session = ZnXWeiboDataLogin::instance();
  // The session allows one automatic login per run: its first attempt ends it.
  if (!session->isLogin() && WeiboInfo::instance()->isAutoLogin() && session->canAutoLogin())
    autoLoginTimer_->start(kAutoLoginDelayMs);
}

void ZnXWeiboDataLoginDlg::login() {
  // A click within the half second before the automatic login would otherwise be followed by a
  // second login from the timer. Stopping is harmless when the timer itself made this call.
  autoLoginTimer_->stop();
  const QString account = m_lineAccount->text();
  const QString password = m_linePassword->text();
  // Checked before the session is touched, so an empty field neither ends a running login nor
  // leaves the dialog waiting.
  if (account.isEmpty() || password.isEmpty()) {
    XDataDialogRules::showMessage(QStringLiteral("账号，密码不能为空！"));
    return;
  }
  ZnXWeiboDataLogin* session = ZnXWeiboDataLogin::instance();
  if (session->isLogin())
    session->logout();
  m_confirm->setText(QString::fromUtf8(kLoggingInText));
  // The button stays disabled until soltLoginRet enables it again, which keeps a second click from
  // sending another request meanwhile.
  m_confirm->setEnabled(false);
  // Set before the request goes out, because soltLoginRet reads the flag to decide whether the
  // result belongs to this dialog.
  setWaiting(true);
  emit SignalLogin(account, password);
}

void ZnXWeiboDataLoginDlg::SlotLogin(QString name, QString pwd) {
  ZnXWeiboDataLogin::instance()->login(name, pwd);
}

void ZnXWeiboDataLoginDlg::soltLoginRet(bool b, QString str) {
  m_confirm->setText(QString::fromUtf8(kLoginText));
  m_confirm->setEnabled(true);
  // Copied first, because setWaiting(false) clears the flag and both checks below need its old
  // value. The flag is cleared before the message is shown, so isWaitingForLogin() no longer
  // counts this dialog while the user reads it.
  const bool ownLogin = waiting_;
  setWaiting(false);
  if (!b) {
    // A keep-alive that gave up while the dialog is open is not its news.
    if (ownLogin)
      XDataDialogRules::showMessage(str);
    return;
  }
  // The fields are what logged in only when this dialog sent them.
  if (ownLogin)
    saveAccount();
  // A login that succeeded elsewhere closes the dialog too, since the session is then logged in
  // and there is nothing left to ask.
  accept();
}

// Called after a successful login of this dialog's own, so a refused account does not replace the
// saved one.
void ZnXWeiboDataLoginDlg::saveAccount() {
  WeiboInfo* saved = WeiboInfo::instance();
  saved->setAccount(m_lineAccount->text());
  saved->setPassword(m_linePassword->text());
  saved->setRememberPassword(m_checkBoxRemberPassword->isChecked());
  saved->setAutoLogin(m_checkBoxAutoLogin->isChecked());
  saved->save();
}

void ZnXWeiboDataLoginDlg::slotKeepaliveRet(QString str) {
  XDataDialogRules::showMessage(str);
}

void ZnXWeiboDataLoginDlg::slotsAgree() {
  QDesktopServices::openUrl(QUrl(CloudWebSiteUrl() + QLatin1String(kAgreementPath)));
}
