/*
 * Builds a dialog of caption and value rows and fills the values from the settings singleton.
 * setupUi creates the title bar and the labels, each row through addRow; the constructor then
 * registers the bar with the base class and replaces the placeholder texts.
 */
#include "ZnCGAboutDlg.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "ZnDialogForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
const char* const kRowLabelStyle = "color:rgb(225,225,225);font:bold 12pt \"宋体\";";
}

ZnCGAboutDlg::ZnCGAboutDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  // Comes first because the later lines dereference the bar and labels it creates; the bar's fixed
  // height of 30 is what setTitleBar measures.
  setupUi();
  setTitleBar(m_pTitleBar);
  // Replaces the whole flag set chosen by the base constructor, so its system menu and minimize
  // hints are dropped.
  setWindowFlags(Qt::FramelessWindowHint);
  const ZnCGEditGlobalSetting* settings = ZnCGEditGlobalSetting::instance();
  m_uiProductName->setText(settings->GetProductName());
  m_uiVersion->setText(settings->GetVersion());
  m_uiCompanyName->setText(settings->GetCompanyName());
  m_uiCompanyAddr->setText(settings->GetCompanyAddress());
  m_uiTel->setText(settings->GetTelephone());
  m_uiMail->setText(settings->GetEmail());
  m_uiCopyRight->setText(settings->GetLegalNotice());
}

void ZnCGAboutDlg::setupUi() {
  // The style sheet below selects the dialog by this name, so its background and border stay off
  // the child widgets.
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("ZnCGAboutDlg"));
  resize(401, 362);
  setWindowTitle(tr("关于"));
  setStyleSheet(
      QStringLiteral("QWidget#ZnCGAboutDlg{font:12pt \"宋体\";background-color:rgb(99,99,99);"
                     "color:rgb(225,225,225);border:1px outset black;}"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setSpacing(6);
  verticalLayout->setContentsMargins(1, 0, 1, 20);

  const ZnDialogForm::TitleRow title = ZnDialogForm::MakeTitleRow(this, tr("关于"), 0);
  m_pTitleBar = title.bar;
  label = title.title;
  m_pClose = title.close;
  m_pTitleBar->setFixedHeight(30);
  verticalLayout->addWidget(m_pTitleBar);
  verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));

  m_uiProductName = addRow("label_2", tr("软件名称："), "m_uiProductName");
  m_uiVersion = addRow("label_3", tr("软件版本："), "m_uiVersion");
  m_uiCompanyName = addRow("label_4", tr("公司名称："), "m_uiCompanyName");
  m_uiCompanyAddr = addRow("label_5", tr("公司地址："), "m_uiCompanyAddr");
  m_uiTel = addRow("label_6", tr("电话："), "m_uiTel");
  m_uiMail = addRow("label_7", tr("邮箱："), "m_uiMail");
  m_uiCopyRight = addRow("label_8", tr("版权："), "m_uiCopyRight");
  m_uiCopyRight->setFixedHeight(30);
}

// Appends one row below those added so far, so call order is screen order. layout() must already
// be the QVBoxLayout from setupUi, or the cast below is invalid.
QLabel* ZnCGAboutDlg::addRow(const char* captionName, const QString& caption,
                             const char* valueName) {
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  row->setContentsMargins(30, 0, 30, 0);
  auto* captionLabel = new QLabel(caption, this);
  captionLabel->setObjectName(QString::fromLatin1(captionName));
  captionLabel->setFixedSize(80, 30);
  captionLabel->setStyleSheet(QString::fromUtf8(kRowLabelStyle));
  auto* value = new QLabel(tr("TextLabel"), this);
  value->setObjectName(QString::fromLatin1(valueName));
  value->setStyleSheet(QString::fromUtf8(kRowLabelStyle));
  row->addWidget(captionLabel);
  row->addWidget(value);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  return value;
}
