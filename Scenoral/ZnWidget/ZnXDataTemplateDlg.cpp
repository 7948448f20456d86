/*
 * Offers the stored sources of the two comment kinds in an editable choice and, on confirm, turns
 * the fixed field keys of the chosen kind into column titles of the chosen source. The source is
 * looked up in the registry by the text in the choice, while its kind is read from the item data
 * of the current entry. The field titles are filled by confirm alone; the column titles are looked
 * up afresh on each call.
 */
#include "ZnXDataTemplateDlg.h"

#include "XDataDialogRules.h"
#include "core/ZnXDataRegistry.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnTitlebar.h"

#include <HNsNmLayout.h>
#include <ZnComboBox.h>
#include <ZnLineEdit.h>
#include <ZnYellowButton.h>

#include <QVBoxLayout>

namespace {

// The columns a comments template shows: picture, name and text.
QStringList templateFields(int type) {
  if (type == XDataWeibo) {
    return {QStringLiteral("user_profile_image_url"), QStringLiteral("user_name"),
            QStringLiteral("text")};
  }
  if (type == XDataLiveComments)
    return {QStringLiteral("userLogo"), QStringLiteral("userName"), QStringLiteral("msg")};
  // Any other kind has no template fields, so confirm then leaves the title list empty.
  return {};
}

}  // namespace

ZnXDataTemplateDlg::ZnXDataTemplateDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setObjectName(QStringLiteral("ZnXDataTemplateDlg"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  ZnTitlebar* titlebar = XDataDialogRules::addTitlebar(
      this, QStringLiteral("数据源选择"), QStringLiteral("ZnXDataTemplateDlg_ZnTitlebar"));
  source_ = new ZnComboBox(this);
  source_->setEditable(true);
  auto* edit = new ZnLineEdit(source_);
  edit->setPlaceholderText(QStringLiteral("请选择数据源"));
  source_->setLineEdit(edit);
  for (const STRU_XDATA_WIDGET_INFO& stored : ZnXDataRegistry::instance()->LoadXDataTables()) {
    if (stored.dataType == XDataWeibo || stored.dataType == XDataLiveComments)
      source_->addItem(stored.Name, stored.dataType);
  }
  // With no suitable source the index is -1 and the edit shows its placeholder.
  source_->setCurrentIndex(source_->count() > 0 ? 0 : -1);

  ok_ = new ZnYellowButton(this);
  ok_->setText(QStringLiteral("确定"));
  ok_->setProperty("type", QStringLiteral("ZnXDataTemplateDlg_confirm"));
  connect(ok_, &QPushButton::clicked, this, &ZnXDataTemplateDlg::confirm);
  auto* buttons = new HNsNmLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 0, 10, 10);
  body->setSpacing(10);
  body->addWidget(source_);
  body->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(10);
  outer->addWidget(titlebar);
  outer->addLayout(body);
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
}

QString ZnXDataTemplateDlg::getTableName() const {
  return source_->currentText();
}

QStringList ZnXDataTemplateDlg::getColumnTitles() const {
  QStringList titles;
  // A text that names no stored source gives a null pointer here and so an empty list.
  if (const STRU_XDATA_WIDGET_INFO* source =
          ZnXDataRegistry::instance()->GetXDataTableByName(getTableName())) {
    for (const STRU_XDATA_COLUMN_INFO& column : source->columns)
      titles.append(column.title);
  }
  return titles;
}

void ZnXDataTemplateDlg::confirm() {
  // Cleared first, so that a second confirm does not append to the titles of the first.
  fieldTitles_.clear();
  const STRU_XDATA_WIDGET_INFO* source =
      ZnXDataRegistry::instance()->GetXDataTableByName(getTableName());
  if (source) {
    // The fields form the outer loop, so the titles follow field order even when the source holds
    // its columns in another order. A field without a matching column adds nothing, which can
    // leave fewer than three titles.
    for (const QString& field : templateFields(source_->currentData().toInt())) {
      for (const STRU_XDATA_COLUMN_INFO& column : source->columns) {
        if (column.key == field)
          fieldTitles_.append(column.title);
      }
    }
  }
  accept();
}
