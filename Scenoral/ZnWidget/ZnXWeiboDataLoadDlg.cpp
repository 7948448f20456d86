/*
 * Obtains an access token from the cloud service, lists the user's posts with it and composes the
 * locator for the comments of one post. fetchAccessToken must succeed before loadTimeline, which
 * reads the token that the former left in the shared login object, and the posts should be loaded
 * before the dialog is shown, so that the stored post is restored over the listed ones. The
 * locator is built from postId_, not from the visible text; a pick in the post choice or a stored
 * locator sets it.
 */
#include "ZnXWeiboDataLoadDlg.h"

#include "XDataDialogRules.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnMsgDlg.h"
#include "dialogs/ZnTitlebar.h"
#include "http/CloudReply.h"
#include "http/HttpRequest.h"
#include "http/ZnServiceSettings.h"
#include "requestData/XDataLocator.h"
#include "requestData/ZnXWeiboDataLogin.h"

#include <ZnComboBox.h>
#include <ZnGrayButton.h>
#include <ZnLabel.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QUrl>

namespace {

const char* const kCommentsPath = "/2/comments/show.json";
const char* const kTimelinePath = "/2/statuses/user_timeline.json";
const char* const kVariant = "ZnXWeiboDataLoadDlg";
constexpr int kRateLimitCode = 10023;
// The position of the comments entry in the kind choice, which buildForm adds first.
constexpr int kCommentsKind = 0;

}  // namespace

ZnXWeiboDataLoadDlg::ZnXWeiboDataLoadDlg(QString name, QString url, QString weiboName,
                                         QWidget* parent)
    : ZnCGBaseDlg(parent, 1),
      apiPath_(WeiboApiBaseUrl() + QLatin1String(kCommentsPath)),
      storedUrl_(url),
      openingName_(name),
      storedPostText_(weiboName) {
  setObjectName(QStringLiteral("ZnXWeiboDataLoadDlg"));
  buildForm();
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
  kind_->setCurrentIndex(kCommentsKind);
}

void ZnXWeiboDataLoadDlg::buildForm() {
  const QString variant = QString::fromLatin1(kVariant);
  ZnTitlebar* titlebar =
      XDataDialogRules::addTitlebar(this, QStringLiteral("微博数据载入"), QString());

  kind_ = new ZnComboBox(this);
  kind_->setProperty("type", variant);

  name_ = new ZnLineEdit(this);
  name_->setMaxLength(XDataDialogRules::kNameMaxLength);
  name_->setProperty("type", variant);

  post_ = new ZnComboBox(this);
  post_->setProperty("type", variant);
  connect(post_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ZnXWeiboDataLoadDlg::selectAppointWeibo);
  // Picking the post already current must also leave the stored text.
  connect(post_, QOverload<int>::of(&QComboBox::activated), this,
          &ZnXWeiboDataLoadDlg::selectAppointWeibo);

  maximum_ = XDataDialogRules::newCountEdit(this, variant);

  const XDataDialogRules::ButtonRow buttons = XDataDialogRules::addButtonRow(this, variant);
  errorLabel_ = buttons.errorLabel;
  ok_ = buttons.ok;
  cancel_ = buttons.cancel;
  connect(ok_, &QPushButton::clicked, this, &ZnXWeiboDataLoadDlg::slotAddXData);

  XDataDialogRules::layOutCommentForm(
      this, titlebar,
      {XDataDialogRules::labelledRow(QStringLiteral("请选择微博数据内容"), kind_, this),
       XDataDialogRules::labelledRow(QStringLiteral("请输入数据源名称"), name_, this)},
      QStringLiteral("请选择指定微博"), post_, maximum_, buttons.layout);

  // Connected before the entry is added, so adding it already runs currentIndexChanged. That slot
  // uses the post choice and the limit field, which must exist by then.
  connect(kind_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &ZnXWeiboDataLoadDlg::currentIndexChanged);
  kind_->addItem(QStringLiteral("指定微博的评论列表"));
}

bool ZnXWeiboDataLoadDlg::fetchAccessToken() {
  HttpParams params;
  params.add(QStringLiteral("token"), ZnXWeiboDataLogin::instance()->getToken());
  HttpRequest client;
  const CloudReply reply =
      CloudReply::fromObject(client.postParamsAsJson(CloudUrl(kCloudAccessTokenPath), params));
  // A refusal carries the service's own message, which is shown; other failures return false
  // without a message.
  if (reply.refused()) {
    XDataDialogRules::showMessage(reply.msg);
    return false;
  }
  if (!reply.succeeded())
    return false;
  const QString accessToken = reply.value.toString();
  if (!accessToken.isEmpty()) {
    ZnXWeiboDataLogin::instance()->setWeiboAccessToken(accessToken);
    return true;
  }
  // The request succeeded but brought an empty token, which is treated as no bound microblog
  // account: the user is told where to bind one, and the result is false.
  ZnMsgDlg box(QStringLiteral("使用微博互动数据功能前，请先在Zenara管理后台绑定微博账号。\r\n"
                              "Zenara管理后台网址：") +
                   CloudAdminSiteUrl(),
               0);
  box.setTitle(QStringLiteral("尚未绑定微博"));
  box.exec();
  return false;
}

bool ZnXWeiboDataLoadDlg::loadTimeline() {
  posts_.clear();
  HttpParams params;
  params.add(QStringLiteral("access_token"), ZnXWeiboDataLogin::instance()->getWeiboAccessToken());
  HttpRequest client;
  // A body that is not valid JSON, or is not an object, also ends up as an empty object, so the
  // one test below covers these cases together with an empty reply.
  const QJsonObject reply =
      QJsonDocument::fromJson(client.get(WeiboApiBaseUrl() + QLatin1String(kTimelinePath), params))
          .object();
  if (reply.isEmpty()) {
    XDataDialogRules::showMessage(QStringLiteral("获取微博失败！"));
    return false;
  }
  // A reply without error_code reads as 0 here and goes on to the posts.
  if (reply.value(QLatin1String("error_code")).toInt() == kRateLimitCode) {
    XDataDialogRules::showMessage(QStringLiteral("拉取微博数据频率超出限制！"));
    return false;
  }
  for (const QJsonValue& element : reply.value(QLatin1String("statuses")).toArray()) {
    const QJsonObject status = element.toObject();
    const QString id = status.value(QLatin1String("idstr")).toString();
    const QString text = status.value(QLatin1String("text")).toString();
    // The id is kept twice: the map serves postIdOfText, the item data serves selectAppointWeibo.
    posts_.insert(id, text);
    post_->addItem(text, id);
  }
  return true;
}

// Must be called before the dialog is shown: the kind is locked at once, but the post choice is
// locked by showEvent, which reads the flag.
void ZnXWeiboDataLoadDlg::setEditMode(bool edit) {
  kind_->setEnabled(!edit);
  editMode_ = edit;
}

QString ZnXWeiboDataLoadDlg::getName() const {
  return name_->text();
}

QString ZnXWeiboDataLoadDlg::getUrl() const {
  // With no kind selected, as after a stored locator with another path, there is no locator to
  // give.
  if (kind_->currentIndex() != kCommentsKind)
    return QString();
  // Post 12 without a limit gives ?id=12; a limit adds the count parameter, so an empty field
  // leaves the number to the service.
  QString url = apiPath_ + QStringLiteral("?id=") + postId_;
  if (!maximum_->text().isEmpty())
    url +=
        QStringLiteral("&count=") + QString::number(XDataDialogRules::countValue(maximum_->text()));
  return url;
}

QString ZnXWeiboDataLoadDlg::getWeiboName() const {
  return post_->currentText();
}

QString ZnXWeiboDataLoadDlg::postIdOfText(QString text) const {
  // Searches the map by value; a text that belongs to no listed post gives an empty string.
  return posts_.key(text);
}

void ZnXWeiboDataLoadDlg::slotAddXData() {
  // The limit is checked first and the name second; either refusal keeps the dialog open.
  if (!XDataDialogRules::acceptCount(maximum_->text(), errorLabel_))
    return;
  if (!XDataDialogRules::acceptName(name_->text(), openingName_))
    return;
  accept();
}

void ZnXWeiboDataLoadDlg::currentIndexChanged(int index) {
  if (index != kCommentsKind)
    return;
  apiPath_ = WeiboApiBaseUrl() + QLatin1String(kCommentsPath);
  post_->show();
  maximum_->show();
}

void ZnXWeiboDataLoadDlg::selectAppointWeibo(int index) {
  // Ends the editable state that showEvent sets up in edit mode, so the choice shows the picked
  // post instead of the stored text.
  if (post_->isEditable())
    post_->setEditable(false);
  // From here on getUrl uses the picked post; an index of -1 has no item data and empties the id.
  postId_ = post_->itemData(index).toString();
}

void ZnXWeiboDataLoadDlg::showEvent(QShowEvent* event) {
  // Comes first, as it replaces the id that was set when the first listed post became current.
  applyStoredLocator();
  if (editMode_) {
    post_->setNoFocus(true);
    // An editable choice can show a text that is not among its entries, such as a stored post that
    // is no longer listed. This has to precede the lines below, because a choice that is not
    // editable has no line edit; disabling that edit keeps the text from being typed over.
    post_->setEditable(true);
    post_->lineEdit()->setEnabled(false);
    post_->lineEdit()->setStyleSheet(
        QStringLiteral("background-color:rgb(58,58,58);font-size:12px;font-family:\"宋体\";"));
  }
  if (!storedPostText_.isEmpty()) {
    // In edit mode this only writes the text and leaves postId_ alone. Otherwise it selects the
    // entry with that text, and a change of entry sets postId_ through selectAppointWeibo.
    post_->setCurrentText(storedPostText_);
    // Puts the cursor at the start, so that a long post shows its beginning rather than its end.
    if (editMode_)
      post_->lineEdit()->setCursorPosition(0);
  }
  ZnCGBaseDlg::showEvent(event);
}

void ZnXWeiboDataLoadDlg::applyStoredLocator() {
  // Without a query there is nothing to restore, and the fields keep their present values.
  if (!storedUrl_.contains(QLatin1Char('?')))
    return;
  name_->setText(openingName_);
  QString address;
  QString query;
  XDataLocator::splitAtFirstMark(storedUrl_, &address, &query);
  // By path: the base address may have changed since the source was stored.
  if (QUrl(address).path() != QLatin1String(kCommentsPath)) {
    // Clearing the kind makes getUrl return an empty string instead of a comments locator for a
    // source of another sort.
    kind_->setCurrentIndex(-1);
    return;
  }
  kind_->setCurrentIndex(kCommentsKind);
  // For a query of id=12&count=50 the id becomes 12 and the limit 50. The id is set directly
  // rather than by selecting an entry, so it holds even when the post is not in the loaded list.
  postId_ = XDataLocator::value(query, QStringLiteral("id"));
  maximum_->setText(XDataLocator::value(query, QStringLiteral("count")));
}
