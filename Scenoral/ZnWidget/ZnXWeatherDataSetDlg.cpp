/*
 * Builds the weather form, restores a stored locator into it and composes a new one from the
 * chosen kind, day and province. The index of the kind ties the parts together: it picks the
 * service path, decides whether the province row is visible and sets the height of the dialog. The
 * constructor depends on its order: the form comes first, then the days, paths, kinds and
 * provinces, and the stored locator last, because it can select only entries that already exist.
 */
#include "ZnXWeatherDataSetDlg.h"

#include "ProvinceTable.h"
#include "XDataDialogRules.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnTitlebar.h"
#include "http/CloudReply.h"
#include "requestData/XDataLocator.h"

#include <HNsNmLayout.h>
#include <ZnComboBox.h>
#include <ZnGrayButton.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QDate>
#include <QFrame>
#include <QVBoxLayout>

namespace {

// These values are both the keys of kindPaths_ and the positions of the entries in the kind
// choice. The order in which the constructor adds the entries must match them, or a kind would be
// stored with the path of another.
constexpr int kProvinceKind = 0;
constexpr int kAllCitiesKind = 1;
constexpr int kMainCitiesKind = 2;

ZnLabel* centredLabel(const QString& text, QWidget* parent) {
  auto* label = new ZnLabel(parent);
  label->setText(text);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QBoxLayout* row(ZnLabel* label, QWidget* control) {
  auto* layout = new HNsNmLayout;
  layout->setSpacing(5);
  layout->addWidget(label);
  layout->addWidget(control);
  return layout;
}

ZnComboBox* choice(const char* variant, QWidget* parent) {
  auto* box = new ZnComboBox(parent);
  box->setProperty("type", QString::fromLatin1(variant));
  return box;
}

}  // namespace

ZnXWeatherDataSetDlg::ZnXWeatherDataSetDlg(int, QString name, QString url, QWidget* parent)
    : ZnCGBaseDlg(parent, 1), openingName_(name) {
  setObjectName(QStringLiteral("ZnXWeatherDataSetDlg"));
  buildForm();

  // The position of an entry is its distance from today in days, and the locator keeps that
  // position, not the date. A source stored with date=1 therefore shows tomorrow's date as seen
  // from the day the dialog is opened.
  const QDate today = QDate::currentDate();
  const char* const days[] = {"%1(今天)", "%1(明天)", "%1(后天)"};
  for (int i = 0; i < 3; ++i) {
    day_->addItem(
        QString::fromUtf8(days[i]).arg(today.addDays(i).toString(QStringLiteral("MM月dd日"))));
  }
  kindPaths_.insert(kProvinceKind, CloudUrl("/cloud/services/client/weather/inProvince"));
  kindPaths_.insert(kAllCitiesKind, CloudUrl("/cloud/services/client/weather/allCities"));
  kindPaths_.insert(kMainCitiesKind, CloudUrl("/cloud/services/client/weather/mainCities"));
  // Connected before the first item, so adding it shows the province row.
  connect(kind_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ZnXWeatherDataSetDlg::onForecastTypeChanged);
  kind_->addItems({QStringLiteral("指定省市天气预报"), QStringLiteral("全国所有城市天气预报"),
                   QStringLiteral("全国主要城市天气预报")});
  fillProvinces();
  if (!url.isEmpty())
    applyStoredLocator(url);
  name_->setText(openingName_);
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
}

void ZnXWeatherDataSetDlg::buildForm() {
  ZnTitlebar* titlebar = XDataDialogRules::addTitlebar(this, QString(), QString());
  name_ = new ZnLineEdit(this);
  name_->setPlaceholderText(QStringLiteral("请输入数据源名称"));
  name_->setMaxLength(XDataDialogRules::kNameMaxLength);
  name_->setProperty("type", QStringLiteral("ZnXWeatherDataSetDlg"));
  kind_ = choice("ZnComboBox_m_forecastType", this);
  day_ = choice("ZnComboBox_m_forecastDate", this);
  province_ = choice("ZnComboBox_m_comboBoxProvince", this);
  // Kept as a member, unlike the other labels, because it is hidden and shown together with the
  // province choice.
  provinceLabel_ = centredLabel(QStringLiteral("指定省市:"), this);

  auto* block = new QVBoxLayout;
  block->setContentsMargins(30, 40, 30, 28);
  block->setSpacing(16);
  block->addLayout(row(centredLabel(QStringLiteral("名    称:"), this), name_));
  block->addLayout(row(centredLabel(QStringLiteral("预报类型:"), this), kind_));
  block->addLayout(row(centredLabel(QStringLiteral("预报日期:"), this), day_));
  block->addLayout(row(provinceLabel_, province_));
  block->addSpacing(12);

  auto* separator = new QFrame(this);
  separator->setObjectName(QStringLiteral("ZnXWeatherDataSetDlg_hLine"));
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);

  ok_ = new ZnYellowButton(this);
  ok_->setText(QStringLiteral("确定"));
  ok_->setProperty("type", QStringLiteral("ZnXWeatherDataSetDlg_confirm"));
  cancel_ = new ZnGrayButton(this);
  cancel_->setText(QStringLiteral("取消"));
  cancel_->setProperty("type", QStringLiteral("ZnXWeatherDataSetDlg_cancel"));
  connect(ok_, &QPushButton::clicked, this, &ZnXWeatherDataSetDlg::slotAddXData);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new HNsNmLayout;
  buttons->setContentsMargins(0, 0, 30, 0);
  buttons->setSpacing(10);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);

  auto* outer = new QVBoxLayout(this);
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 28);
  outer->addWidget(titlebar);
  outer->addLayout(block);
  outer->addWidget(separator);
  outer->addSpacing(18);
  outer->addLayout(buttons);
  outer->addStretch();
}

void ZnXWeatherDataSetDlg::fillProvinces() {
  province_->addItems(ProvinceTable::provinceNames());
}

void ZnXWeatherDataSetDlg::applyStoredLocator(const QString& url) {
  // The kind is recognised by the name in the path, so these words must stay in step with the
  // paths the constructor enters.
  if (url.contains(QLatin1String("inProvince"))) {
    // Takes everything after the last equals sign, which works because getUrl writes the province
    // as the last parameter.
    province_->setCurrentText(url.mid(url.lastIndexOf(QLatin1Char('=')) + 1));
    kind_->setCurrentIndex(kProvinceKind);
  } else {
    if (url.contains(QLatin1String("allCities")))
      kind_->setCurrentIndex(kAllCitiesKind);
    else if (url.contains(QLatin1String("mainCities")))
      kind_->setCurrentIndex(kMainCitiesKind);
    provinceLabel_->hide();
    province_->hide();
  }
  QString address;
  QString query;
  XDataLocator::splitAtFirstMark(url, &address, &query);
  const QList<XDataLocator::Pair> pairs = XDataLocator::pairs(query);
  // The day is taken from the first pair without looking at its key, as getUrl writes date first.
  // With three days listed, date=2 selects the third; date=3 or a value that is not a number
  // leaves the choice as it was.
  if (!pairs.isEmpty()) {
    bool ok = false;
    const int dayIndex = pairs.first().second.toInt(&ok);
    if (ok && dayIndex >= 0 && dayIndex < day_->count())
      day_->setCurrentIndex(dayIndex);
  }
}

QString ZnXWeatherDataSetDlg::getName() const {
  return name_->text();
}

QString ZnXWeatherDataSetDlg::getUrl() const {
  // For the province kind and the second day this gives the inProvince path followed by ?date=1,
  // to which the province is added below. The parameter order matters, since applyStoredLocator
  // reads the first pair as the day and the end of the text as the province.
  QString url = QStringLiteral("%1?date=%2")
                    .arg(kindPaths_.value(kind_->currentIndex()))
                    .arg(day_->currentIndex());
  // The other two kinds cover the whole country, so their locators end after the date.
  if (kind_->currentIndex() == kProvinceKind)
    url = QStringLiteral("%1&province=%2").arg(url, province_->currentText());
  return url;
}

// Edit mode locks no field; the stored values are already in place when the constructor returns.
void ZnXWeatherDataSetDlg::setEditMode(bool) {}

// Only the name is checked. A refused name leaves the dialog open with its entries unchanged.
void ZnXWeatherDataSetDlg::slotAddXData() {
  if (!XDataDialogRules::acceptName(name_->text(), openingName_))
    return;
  accept();
}

void ZnXWeatherDataSetDlg::onForecastTypeChanged(int index) {
  // A choice without a current entry reports -1; the row and the height then stay as they are.
  if (index < kProvinceKind || index > kMainCitiesKind)
    return;
  const bool province = index == kProvinceKind;
  provinceLabel_->setVisible(province);
  province_->setVisible(province);
  const int height = province ? kHeightWithProvince : kHeightWithoutProvince;
  // Equal minimum and maximum fix the height: 345 with the province row, 310 without it, so hiding
  // the row leaves no gap.
  setMinimumHeight(height);
  setMaximumHeight(height);
}
