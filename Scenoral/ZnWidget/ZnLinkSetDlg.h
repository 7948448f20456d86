#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ZnComboBoxListView;

// Asks where the IP output connects: a CG server's address (typed or picked
// from the servers found on the network), its port and password. Checks
// them, keeps them in "config.ini" and hands them back when accepted.
class ZnLinkSetDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  static constexpr int kMinPort = 1;
  static constexpr int kMaxPort = 65535;

  explicit ZnLinkSetDlg(QWidget* parent = nullptr);
  ~ZnLinkSetDlg() override;

  // Runs the dialog modally; true, with the entries, when it was accepted.
  // The shape the IP output link asks of its connection dialog.
  static bool Ask(QString* host, int* port, QString* password);

  // An address as the combo box shows it, up to its first "(".
  static QString AddressOf(const QString& shown);
  static bool IsValidIpv4(const QString& address);

  QString address() const { return address_; }
  int port() const { return port_; }
  QString password() const { return password_; }

  QWidget* m_pTitleBar = nullptr;
  QLabel* label_3 = nullptr;
  QPushButton* m_pClose = nullptr;
  ZnComboBoxListView* comboBox = nullptr;
  QLineEdit* m_PortEdit = nullptr;
  QLineEdit* m_PwdEdit = nullptr;
  QPushButton* m_pCancel = nullptr;
  QPushButton* m_pConnectButton = nullptr;

 public slots:
  void onClickConnect();
  void SlotCurrentIpChanged(int row);

 private:
  void setupUi();

  QString address_;
  int port_ = 0;
  QString password_;
};
