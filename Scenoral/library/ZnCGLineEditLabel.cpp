/*
 * Shows a name and edits it in place. A double click or startEdit opens a line edit inside the
 * label; when the edit finishes, slotEditFinished hides it, checks the name and sends it out
 * through updateItemName, without changing the label's own text.
 */
#include "ZnCGLineEditLabel.h"

#include "ZnStyleType.h"

#include <HNsNmLayout.h>

#include <QLineEdit>
#include <QRegExpValidator>
#include <QStringList>

namespace {

// Names the file system keeps for devices: a file cannot bear them.
bool isReservedName(const QString& typed) {
  // The list is in lower case and the typed name is lowered and trimmed to match, so " CON " is
  // refused as well.
  static const QStringList reserved{"con",  "aux",  "com1", "com2", "com3", "com4",
                                    "lpt1", "lpt2", "lpt3", "prn",  "nul"};
  return reserved.contains(typed.toLower().trimmed());
}

}  // namespace

ZnCGLineEditLabel::ZnCGLineEditLabel(QWidget* parent) : QLabel(parent) {
  editor_ = new QLineEdit(this);
  setObjectNames(QStringLiteral("ZnCGLineEditLabel"));
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setTextFormat(Qt::PlainText);  // names come from project and template files
  editor_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  editor_->hide();
  editor_->setValidator(new QRegExpValidator(
      QRegExp(QStringLiteral("[^\\\\/:*?\"<>|]{0,20}"), Qt::CaseSensitive), editor_));
  auto* layout = new HNsNmLayout(this);
  layout->addWidget(editor_);
  connect(editor_, &QLineEdit::editingFinished, this, &ZnCGLineEditLabel::slotEditFinished);
}

void ZnCGLineEditLabel::startEdit() {
  // setText does not go through the validator, so the limit is applied here: a name of 25
  // characters opens with its first 20.
  editor_->setText(text().left(kMaxNameLength));
  editor_->show();
  editor_->setFocus();
}

void ZnCGLineEditLabel::setChecked(bool checked) {
  SetStyleType(this, checked ? QStringLiteral("checked") : QStringLiteral("unChecked"));
}

void ZnCGLineEditLabel::setObjectNames(const QString& base) {
  setObjectName(base + QStringLiteral("_label"));
  editor_->setObjectName(base + QStringLiteral("_edit"));
}

void ZnCGLineEditLabel::slotEditFinished() {
  // Hiding the editor takes its focus, which finishes the edit once more.
  if (editor_->isHidden())
    return;
  // Hidden before the name is sent, so the nested finish returns at the check above and one edit
  // sends its name at most once.
  editor_->hide();
  const QString typed = editor_->text();
  if (isReservedName(typed))
    return;
  // An empty name is sent too, as the validator's pattern accepts zero characters; receivers have
  // to expect it.
  emit updateItemName(typed);
}

void ZnCGLineEditLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  emit signalMouseClick();
}

void ZnCGLineEditLabel::mouseDoubleClickEvent(QMouseEvent*) {
  if (editable_)
    startEdit();
}
