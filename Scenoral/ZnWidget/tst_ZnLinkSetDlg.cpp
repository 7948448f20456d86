/*
 * Checks the dialog that asks for a server's address, port and password and stores them in a
 * configuration file. The entries must all pass before anything is written, and leaving without
 * connecting must write nothing. Cases fill the fields, press a button and then compare the
 * message raised, the dialog's result and the file itself. The file sits in a temporary directory
 * and is removed before each case. Discovered servers come from a process-wide list, which the
 * case using it empties again.
 */
#include "core/ZnConfig.h"
#include "IpOutput/ZnNetworkDiscovery.h"
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"
#include "ZnWidget/ZnLinkSetDlg.h"

#include <ZnUIUtility/ZnComboBoxListView.h>
#include <platform/testsupport/TestAppDir.h>

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty array when the file does not exist or cannot be opened. After init() has
// removed the file, an empty result therefore means that the dialog stored nothing.
QByteArray configBytes() {
  QFile file(ConfigFilePath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

networkEndpoint server(const QString& address, bool loggedIn, const QString& account) {
  networkEndpoint endpoint;
  endpoint.name = QStringLiteral("studio");
  endpoint.address = QHostAddress(address);
  endpoint.port = 19999;
  endpoint.accountName = loggedIn ? account : QString();
  endpoint.displayText = address + QLatin1Char('(') +
                         (loggedIn ? account : QStringLiteral("未登录")) + QLatin1Char(')');
  // Stamped with the current time so that the entry has not expired when the dialog opens.
  endpoint.lastSeenMs = QDateTime::currentMSecsSinceEpoch();
  return endpoint;
}

}  // namespace

class tst_ZnLinkSetDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();

  void entriesAreCheckedBeforeAnythingIsStored_data();
  void entriesAreCheckedBeforeAnythingIsStored();
  void acceptedEntriesAreStoredWithThePasswordProtected();
  void portFieldTakesDigitsOnly();
  void discoveredServersOfferTheirAddressOnly();
  void leavingWithoutConnectingStoresNothing_data();
  void leavingWithoutConnectingStoresNothing();

 private:
  QTemporaryDir config_;
  ZnMsgDlgAnswerer answerer_;
};

void tst_ZnLinkSetDlg::initTestCase() {
  QVERIFY(config_.isValid());
  // Redirects the configuration directory before the first call that needs the file's path, so
  // that the cases work on a file of their own.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  ZnTest::PrepareAppDir();
}

// Both leftovers would mislead the next case: a stored file would be offered again in the fields,
// and old messages would be counted as new.
void tst_ZnLinkSetDlg::init() {
  QFile::remove(ConfigFilePath());
  answerer_.Clear();
}

void tst_ZnLinkSetDlg::entriesAreCheckedBeforeAnythingIsStored_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("port");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("message");  // empty: accepted

  const QString badIp = QStringLiteral("IP地址格式不正确");
  const QString badPort = QStringLiteral("端口必须是1到65535之间的整数");
  // Each refused row has one bad field and valid values in the others, so the expected message can
  // come from that field alone.
  QTest::newRow("empty address") << ""
                                 << "19999"
                                 << "pw" << QStringLiteral("地址不能为空");
  QTest::newRow("256") << "256.1.1.1"
                       << "19999"
                       << "pw" << badIp;
  QTest::newRow("three numbers") << "1.2.3"
                                 << "19999"
                                 << "pw" << badIp;
  // Four numbers in range are not enough; a leading zero is refused as well, and so is a space in
  // the next row.
  QTest::newRow("leading zero") << "01.2.3.4"
                                << "19999"
                                << "pw" << badIp;
  QTest::newRow("leading space") << " 1.2.3.4"
                                 << "19999"
                                 << "pw" << badIp;
  QTest::newRow("host name") << "localhost"
                             << "19999"
                             << "pw" << badIp;
  QTest::newRow("empty port") << "1.2.3.4"
                              << ""
                              << "pw" << QStringLiteral("端口不能为空");
  QTest::newRow("port 0") << "1.2.3.4"
                          << "0"
                          << "pw" << badPort;
  QTest::newRow("port 70000") << "1.2.3.4"
                              << "70000"
                              << "pw" << badPort;
  QTest::newRow("empty password") << "1.2.3.4"
                                  << "19999"
                                  << "" << QStringLiteral("密码不能为空");
  QTest::newRow("all zeros") << "0.0.0.0"
                             << "1"
                             << "pw"
                             << "";
  QTest::newRow("broadcast") << "255.255.255.255"
                             << "65535"
                             << "pw"
                             << "";
  // The list shows entries as address(account), so this form must be accepted when it is typed in.
  QTest::newRow("typed with account") << "192.168.1.20(studio)"
                                      << "19999"
                                      << "pw"
                                      << "";
}

void tst_ZnLinkSetDlg::entriesAreCheckedBeforeAnythingIsStored() {
  QFETCH(QString, address);
  QFETCH(QString, port);
  QFETCH(QString, password);
  QFETCH(QString, message);

  ZnLinkSetDlg dialog;
  dialog.show();
  dialog.comboBox->setEditText(address);
  // setText places the value directly, without key presses, so that 70000 reaches the check made
  // on connecting.
  dialog.m_PortEdit->setText(port);
  dialog.m_PwdEdit->setText(password);
  QTest::mouseClick(dialog.m_pConnectButton, Qt::LeftButton);

  if (!message.isEmpty()) {
    QCOMPARE(answerer_.Texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    // Rejected is also the result a dialog starts with, so this shows that it was not accepted,
    // while the visibility check shows that it is still open.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The valid fields of a refused entry must not be stored either.
    QCOMPARE(configBytes(), QByteArray());
    return;
  }
  QCOMPARE(answerer_.Texts(), QStringList());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  // The dialog reports and stores the bare address, so the typed text goes through AddressOf
  // before it is compared.
  QCOMPARE(dialog.address(), ZnLinkSetDlg::AddressOf(address));
  QCOMPARE(dialog.port(), port.toInt());
  QCOMPARE(ReadLinkIp(), ZnLinkSetDlg::AddressOf(address));
}

void tst_ZnLinkSetDlg::acceptedEntriesAreStoredWithThePasswordProtected() {
  // Writes the port and password straight into the file as plain text, the starting point for
  // checking that both are offered and later replaced.
  WriteConfigValue(ConfigFilePath(), QStringLiteral("CONFIG"), QStringLiteral("port"),
                   QStringLiteral("20001"));
  WriteConfigValue(ConfigFilePath(), QStringLiteral("CONFIG"), QStringLiteral("password"),
                   QStringLiteral("old secret"));
  ZnLinkSetDlg dialog;
  // What was stored is offered again, the password masked.
  QCOMPARE(dialog.m_PortEdit->text(), QStringLiteral("20001"));
  QCOMPARE(dialog.m_PwdEdit->text(), QStringLiteral("old secret"));
  // The field holds the real text and masks it on screen, so the stored password can be used again
  // without retyping it.
  QCOMPARE(dialog.m_PwdEdit->echoMode(), QLineEdit::Password);
  dialog.show();
  dialog.comboBox->setEditText(QStringLiteral("10.0.0.7"));
  dialog.m_PortEdit->setText(QStringLiteral("19998"));
  dialog.m_PwdEdit->setText(QStringLiteral("s3cret-开播"));
  QTest::mouseClick(dialog.m_pConnectButton, Qt::LeftButton);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));

  QCOMPARE(ReadLinkIp(), QStringLiteral("10.0.0.7"));
  QCOMPARE(ReadLinkPort(), 19998);
  // Reading back must return the password exactly, including its Chinese characters, although the
  // file does not hold it in plain form.
  QCOMPARE(ReadLinkPassword(), QStringLiteral("s3cret-开播"));
  const QByteArray stored = configBytes();
  // Looks for the ASCII part of the new password in the raw file. The next check makes sure that
  // the old plain value was overwritten and not left beside the new one.
  QVERIFY(!stored.contains("s3cret"));
  QVERIFY(!stored.contains("old secret"));
  QCOMPARE(dialog.password(), QStringLiteral("s3cret-开播"));
}

void tst_ZnLinkSetDlg::portFieldTakesDigitsOnly() {
  ZnLinkSetDlg dialog;
  dialog.show();
  dialog.m_PortEdit->clear();
  dialog.m_PortEdit->setFocus();
  // The letters, the dash and the dot are dropped one by one, which leaves 1, 9 and 9.
  QTest::keyClicks(dialog.m_PortEdit, QStringLiteral("1a9b-9."));
  QCOMPARE(dialog.m_PortEdit->text(), QStringLiteral("199"));
  // Two of the four nines fit: 199 grows to 19999, and a sixth digit is refused.
  QTest::keyClicks(dialog.m_PortEdit, QStringLiteral("9999"));
  QCOMPARE(dialog.m_PortEdit->text(), QStringLiteral("19999"));
}

void tst_ZnLinkSetDlg::discoveredServersOfferTheirAddressOnly() {
  ZnNetworkDiscovery* found = ZnNetworkDiscovery::instance();
  found->UpdateEndpoint(server(QStringLiteral("192.168.1.10"), true, QStringLiteral("abc")));
  found->UpdateEndpoint(server(QStringLiteral("192.168.1.20"), false, QString()));

  ZnLinkSetDlg dialog;
  dialog.show();
  QCOMPARE(dialog.comboBox->count(), 2);
  // The first server found is preselected with its full display text, account included.
  QCOMPARE(dialog.comboBox->currentText(), QStringLiteral("192.168.1.10(abc)"));
  dialog.m_PortEdit->setText(QStringLiteral("20002"));
  // Emitted by hand to stand for the user picking the second entry. The edit text must then be the
  // bare address without the login note.
  emit dialog.comboBox->activated(1);
  QCOMPARE(dialog.comboBox->currentText(), QStringLiteral("192.168.1.20"));
  // Both discovered servers carry port 19999, so 20002 staying here shows that picking a server
  // leaves the typed port alone.
  QCOMPARE(dialog.m_PortEdit->text(), QStringLiteral("20002"));

  dialog.m_PwdEdit->setText(QStringLiteral("pw"));
  QTest::mouseClick(dialog.m_pConnectButton, Qt::LeftButton);
  QCOMPARE(dialog.address(), QStringLiteral("192.168.1.20"));
  QCOMPARE(dialog.port(), 20002);
  // Passes a time just beyond the expiry of both entries, which drops them, so that later cases
  // open the dialog with no discovered servers.
  found->RemoveExpired(QDateTime::currentMSecsSinceEpoch() + ZnNetworkDiscovery::kExpiryMs + 1);
}

void tst_ZnLinkSetDlg::leavingWithoutConnectingStoresNothing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("cancel") << "cancel";
  QTest::newRow("close") << "close";
  QTest::newRow("escape") << "escape";
}

void tst_ZnLinkSetDlg::leavingWithoutConnectingStoresNothing() {
  QFETCH(QString, how);
  ZnLinkSetDlg dialog;
  // For "escape" the pointer also ends up at the close button, but that row presses the key and
  // does not use it.
  QPushButton* button = how == "cancel" ? dialog.m_pCancel : dialog.m_pClose;
  // Queued because exec() below blocks; the lambda runs once the dialog's event loop has started.
  QTimer::singleShot(0, &dialog, [&] {
    // Changes the fields before leaving, so that a dialog that stored its entries on the way out
    // would leave a file behind.
    dialog.comboBox->setEditText(QStringLiteral("1.2.3.4"));
    dialog.m_PwdEdit->setText(QStringLiteral("pw"));
    if (how == "escape")
      QTest::keyClick(&dialog, Qt::Key_Escape);
    else
      QTest::mouseClick(button, Qt::LeftButton);
  });
  QCOMPARE(dialog.exec(), int(QDialog::Rejected));
  QCOMPARE(configBytes(), QByteArray());
}

QTEST_MAIN(tst_ZnLinkSetDlg)
#include "tst_ZnLinkSetDlg.moc"
