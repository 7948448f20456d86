/*
 * Builds the form for a live comments source, fills its activity choice from the cloud service and
 * composes the locator from the chosen activity and the comment limit. The map from id to name
 * links the steps: loadActivities fills it, showEvent uses it to turn a stored id into the name to
 * select, and getUrl searches it for the id of the selected name. It must therefore be filled
 * before the dialog is shown.
 */
#include "ZnXMicroLiveDataLoadDlg.h"

#include "XDataDialogRules.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnTitlebar.h"
#include "http/CloudReply.h"
#include "http/HttpRequest.h"
#include "requestData/XDataLocator.h"
#include "requestData/ZnXWeiboDataLogin.h"

#include <ZnComboBox.h>
#include <ZnGrayButton.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QJsonArray>

namespace {

const char* const kActivitiesPath = "/cloud/services/client/activity/queryUnfinishedByUser";
const char* const kCommentsPath = "/cloud/services/comment/getNewComments";
const char* const kUnlimitedCount = "9999";

// Takes the parameters by value, so the token is added to a copy. Both steps of the loading use
// the same path: the request without a page supplies the page count, those with a page supply the
// activities.
CloudReply postWithToken(HttpParams params) {
  params.add(QStringLiteral("token"), ZnXWeiboDataLogin::instance()->getToken());
  HttpRequest client;
  return CloudReply::fromObject(client.postParamsAsJson(CloudUrl(kActivitiesPath), params));
}

}  // namespace

ZnXMicroLiveDataLoadDlg::ZnXMicroLiveDataLoadDlg(QString name, QString url, QWidget* parent)
    : ZnCGBaseDlg(parent, 1), openingName_(name), storedUrl_(url) {
  buildForm();
  setObjectName(QStringLiteral("ZnXMicroLiveDataLoadDlg"));
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
}

void ZnXMicroLiveDataLoadDlg::buildForm() {
  const QString variant = QStringLiteral("ZnXMicroLiveDataLoadDlg");
  ZnTitlebar* titlebar =
      XDataDialogRules::addTitlebar(this, QStringLiteral("zaz数据载入"), QString());

  name_ = new ZnLineEdit(this);
  name_->setMaxLength(XDataDialogRules::kNameMaxLength);
  name_->setProperty("type", QStringLiteral("ZnXWeiboDataLoadDlg"));
  activity_ = new ZnComboBox(this);
  activity_->setProperty("type", variant);
  maximum_ = XDataDialogRules::newCountEdit(this, variant);

  const XDataDialogRules::ButtonRow buttons = XDataDialogRules::addButtonRow(this, variant);
  errorLabel_ = buttons.errorLabel;
  ok_ = buttons.ok;
  cancel_ = buttons.cancel;
  connect(ok_, &QPushButton::clicked, this, &ZnXMicroLiveDataLoadDlg::slotAddXData);

  XDataDialogRules::layOutCommentForm(
      this, titlebar,
      {XDataDialogRules::labelledRow(QStringLiteral("请输入数据源名称"), name_, this)},
      QStringLiteral("请选择直播活动"), activity_, maximum_, buttons.layout);
}

bool ZnXMicroLiveDataLoadDlg::loadActivities() {
  // Map and choice are emptied together, so that loading again neither repeats entries nor keeps
  // names whose ids are gone.
  activities_.clear();
  activity_->clear();
  const CloudReply reply = postWithToken(HttpParams());
  if (!reply.succeeded()) {
    XDataDialogRules::showMessage(QStringLiteral("拉取zaz数据异常，请重新添加！"));
    return false;
  }
  // A missing pageTotal reads as 0: no page is requested, and the result is still true with an
  // empty choice.
  loadActivityPages(reply.value.toObject().value(QLatin1String("pageTotal")).toInt());
  return true;
}

// The last page first and each page from its end, as the service's newest
// activities come last.
void ZnXMicroLiveDataLoadDlg::loadActivityPages(int pageTotal) {
  // Pages count from 1, so a pageTotal of 3 requests 3, 2 and then 1.
  for (int page = pageTotal; page >= 1; --page) {
    HttpParams params;
    params.add(QStringLiteral("page"), page);
    const CloudReply reply = postWithToken(params);
    // A page that fails is passed over; the remaining pages are still listed and the result of
    // loadActivities does not change.
    if (!reply.succeeded())
      continue;
    const QJsonArray data = reply.value.toObject().value(QLatin1String("data")).toArray();
    for (int i = data.size() - 1; i >= 0; --i) {
      const QJsonObject activity = data.at(i).toObject();
      // Converted through QVariant because the id may arrive as a JSON number, for which
      // QJsonValue::toString alone would give an empty string.
      const QString id = activity.value(QLatin1String("id")).toVariant().toString();
      const QString name = activity.value(QLatin1String("name")).toString();
      activities_.insert(id, name);
      activity_->addItem(name);
    }
  }
}

// Edit mode locks no field here; stored values are restored by showEvent, whatever the mode.
void ZnXMicroLiveDataLoadDlg::setEditMode(bool) {}

QString ZnXMicroLiveDataLoadDlg::getName() const {
  return name_->text();
}

QString ZnXMicroLiveDataLoadDlg::getUrl() const {
  // An empty limit is written as 9999, so such a source shows 9999 in the field when it is opened
  // again.
  const QString count =
      maximum_->text().isEmpty() ? QString::fromLatin1(kUnlimitedCount) : maximum_->text();
  return CloudUrl(kCommentsPath) + QStringLiteral("?liveId=") +
         activities_.key(activity_->currentText()) + QStringLiteral("&count=") + count;
}

void ZnXMicroLiveDataLoadDlg::slotAddXData() {
  // The limit is checked before the name; the first refusal ends the attempt and keeps the dialog
  // open.
  if (!XDataDialogRules::acceptCount(maximum_->text(), errorLabel_))
    return;
  if (!XDataDialogRules::acceptName(name_->text(), openingName_))
    return;
  accept();
}

void ZnXMicroLiveDataLoadDlg::showEvent(QShowEvent* event) {
  // Only a stored locator with a query is restored. For one ending in ?liveId=42&count=50 the
  // choice is set to the name listed under 42 and the limit to 50. This runs at each show, so it
  // replaces what was entered before.
  if (storedUrl_.contains(QLatin1Char('?'))) {
    name_->setText(openingName_);
    QString address;
    QString query;
    XDataLocator::splitAtFirstMark(storedUrl_, &address, &query);
    activity_->setCurrentText(
        activities_.value(XDataLocator::value(query, QStringLiteral("liveId"))));
    maximum_->setText(XDataLocator::value(query, QStringLiteral("count")));
  }
  ZnCGBaseDlg::showEvent(event);
}
