/*
 * Edits a group of animations together: the form shows one animation's settings and a change is
 * written to the whole group. AttachModels binds the group and fills the form. Duration, delay,
 * repeat and name then go through commit, which pushes one undo command or, if none can be made,
 * applies the settings directly; a picked effect goes straight to the animations in
 * slotTypeChanged. Their change signals return through slotModelUpdate and refill the form, so
 * ShowCartoon must silence the boxes that would write again. Writing also brings a new group id,
 * passed on by SignalIdUpdate.
 */
#include "ZnCartoonSetWidget.h"

#include "core/ZnCGManager.h"
#include "effectlibrary/EffectExchangeFile.h"

#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/ZnCGTables.h>
#include <ZnCG/effects/ZnCartoon.h>

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QUndoStack>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The # selectors match object names given in buildForm; a widget renamed there loses its rule
// here.
const char* const kStyle =
    "#ZnCartoonSetWidget{background-color:#4a4a4a;color:rgb(183, 183, 183);"
    "border:1px outset black;}"
    "#widget{background-color:rgb(85, 85, 85);border-bottom:1px solid rgb(20, 20, 20);}"
    "QLabel{color:rgb(183, 183, 183);}"
    "QComboBox,QLineEdit{background-color:rgb(58, 58, 58);color:rgb(183, 183, 183);"
    "padding-left:10px;min-height:30px;}"
    "QLineEdit{border:none;}"
    "QComboBox QAbstractItemView::item{height:30px;color:black;}"
    "QComboBox QAbstractItemView::item:hover,QComboBox QAbstractItemView::item:selected{"
    "background-color:#ff5500;color:white;}"
    "QComboBox::down-arrow{image:url(:/ZnOnair_Studio/Resources/cartoon/hide.png);}"
    "#effect_type_,#m_uiEffect{border:1px solid #5e5e5e;}"
    "#m_uiRepeat{border:1px solid #434343;}";

QString freshId() {
  return QUuid::createUuid().toString(QUuid::WithBraces);
}

const AnimationPreset* presetNamed(const QString& name) {
  for (const AnimationPreset& preset : AnimationPresetTable) {
    if (preset.name == name)
      return &preset;
  }
  return nullptr;
}

QComboBox* makeCombo(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setFrame(false);
  // With an explicit list view the style sheet's item rules, such as the 30px height, take effect
  // in the popup.
  box->setView(new QListView(box));
  return box;
}

QLineEdit* makeEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setFrame(false);
  return edit;
}

QLabel* makeLabel(const char* name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

}  // namespace

ZnCartoonSetWidget::ZnCartoonSetWidget(QTreeWidgetItem* item, QWidget* parent)
    : QWidget(parent), item_(item) {
  buildForm();
  // The two number fields commit through eventFilter, on Return or lost focus, and not through
  // QLineEdit's own signals.
  m_uiDuration->installEventFilter(this);
  m_uiTimeDelay->installEventFilter(this);
  connect(m_uiEffect, &QComboBox::currentTextChanged, this, &ZnCartoonSetWidget::slotTypeChanged);
  connect(m_uiRepeat, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &ZnCartoonSetWidget::slotRepeatTimesChanged);
  // Restrains typing only: setText in ShowCartoon can still show a number outside 0 to 100.
  auto* validator = new QDoubleValidator(0.0, 100.0, 2, this);
  m_uiDuration->setValidator(validator);
  m_uiTimeDelay->setValidator(validator);
  {
    // The box is already connected and the first entry added would signal a change. An entry's
    // index is the repeat value itself: 0 is the loop entry, 3 the entry reading "3".
    const QSignalBlocker quiet(m_uiRepeat);
    m_uiRepeat->addItem(QStringLiteral("循环"));
    for (int n = 1; n <= 10; ++n)
      m_uiRepeat->addItem(QString::number(n));
  }
  connect(effect_type_, &QComboBox::currentTextChanged, this,
          &ZnCartoonSetWidget::SlotEffectTypeChanged);
  // The ? lets an empty group name match as well, so effects without a group appear in the first
  // three lists; the custom list takes its exact name only.
  entryList_ = groupList(QStringLiteral("^(入场动画)?$"));
  exitList_ = groupList(QStringLiteral("^(出场动画)?$"));
  emphasisList_ = groupList(QStringLiteral("^(强调动画)?$"));
  customList_ = groupList(QStringLiteral("^(自定义动画)$"));
}

void ZnCartoonSetWidget::buildForm() {
  setObjectName(QStringLiteral("ZnCartoonSetWidget"));
  setAttribute(Qt::WA_StyledBackground);
  setMinimumWidth(237);
  setFixedHeight(198);
  setStyleSheet(QLatin1String(kStyle));
  auto* outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout"));
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QWidget(this);
  inner->setObjectName(QStringLiteral("widget"));
  inner->setAttribute(Qt::WA_StyledBackground);
  outer->addWidget(inner);
  auto* form = new QFormLayout(inner);
  form->setObjectName(QStringLiteral("formLayout"));
  form->setSpacing(6);
  form->setContentsMargins(11, 11, 11, 11);

  label_5 = makeLabel("label_5", QStringLiteral("动画类型"), inner);
  effect_type_ = makeCombo("effect_type_", inner);
  {
    const QSignalBlocker quiet(effect_type_);
    effect_type_->addItems({QStringLiteral("入场动画"), QStringLiteral("出场动画"),
                            QStringLiteral("强调动画"), QStringLiteral("自定义动画")});
  }
  label = makeLabel("label", QStringLiteral("动画选择"), inner);
  m_uiEffect = makeCombo("m_uiEffect", inner);
  label_2 = makeLabel("label_2", QStringLiteral("时长（秒）"), inner);
  m_uiDuration = makeEdit("m_uiDuration", inner);
  label_3 = makeLabel("label_3", QStringLiteral("延时（秒）"), inner);
  m_uiTimeDelay = makeEdit("m_uiTimeDelay", inner);
  label_4 = makeLabel("label_4", QStringLiteral("重复"), inner);
  m_uiRepeat = makeCombo("m_uiRepeat", inner);
  form->addRow(label_5, effect_type_);
  form->addRow(label, m_uiEffect);
  form->addRow(label_2, m_uiDuration);
  form->addRow(label_3, m_uiTimeDelay);
  form->addRow(label_4, m_uiRepeat);
}

// A filtered view of the global effect model, owned by this widget; it follows later changes of
// that model.
QSortFilterProxyModel* ZnCartoonSetWidget::groupList(const QString& pattern) {
  auto* list = new QSortFilterProxyModel(this);
  list->setSourceModel(ZnCGGlobalSetting::instance().GetEffectModel());
  list->setFilterRole(ZnCGGlobalSetting::kEffectGroupRole);
  list->setFilterRegularExpression(QRegularExpression(pattern));
  return list;
}

// A name that is none of the three, even an empty one, gets the custom list. setModel selects the
// new list's first entry and so can fire slotTypeChanged: when the user switches the type, that
// first effect is applied to the group at once.
void ZnCartoonSetWidget::ShowGroupEffects(const QString& group) {
  QSortFilterProxyModel* list = customList_;
  if (group == QStringLiteral("入场动画"))
    list = entryList_;
  else if (group == QStringLiteral("出场动画"))
    list = exitList_;
  else if (group == QStringLiteral("强调动画"))
    list = emphasisList_;
  m_uiEffect->setModel(list);
}

void ZnCartoonSetWidget::SlotEffectTypeChanged(QString groupname) {
  ShowGroupEffects(groupname);
}

void ZnCartoonSetWidget::ShowCartoon(ZnCartoon* cartoon) {
  if (!cartoon)
    return;
  // Six significant digits without trailing zeros hide float noise: 0.1f widened to double shows
  // as 0.1.
  m_uiDuration->setText(QString::number(double(cartoon->GetDuration()), 'g', 6));
  m_uiTimeDelay->setText(QString::number(double(cartoon->GetDelayTime()), 'g', 6));
  {
    const QSignalBlocker quiet(m_uiRepeat);
    m_uiRepeat->setCurrentIndex(cartoon->GetRepeat());
  }
  // Silent up to the end of the function, or swapping the list and selecting the name would apply
  // an effect to the animations being shown.
  const QSignalBlocker quiet(m_uiEffect);
  effect_type_->setCurrentText(cartoon->GetCartoonGroup());
  // Needed although effect_type_ has a slot for it: the box signals only a change. It starts on
  // 入场动画, so showing an entry animation first would otherwise leave m_uiEffect without its list.
  ShowGroupEffects(cartoon->GetCartoonGroup());
  // A box that is not editable ignores a text it does not list. Selecting the entry with an empty
  // name first, where there is one, keeps an unknown effect name from showing as some other
  // effect.
  m_uiEffect->setCurrentText(QString());
  m_uiEffect->setCurrentText(cartoon->GetEffectName());
}

// The same pointers in the same order are left alone and the form is not refilled. The group must
// hold no null pointers.
void ZnCartoonSetWidget::AttachModels(const QVector<ZnCartoon*>& group) {
  if (group == group_)
    return;
  DetachModels();
  for (ZnCartoon* cartoon : group) {
    connect(cartoon, &ZnCartoon::signalArgChanged, this, &ZnCartoonSetWidget::slotModelUpdate);
    connect(cartoon, &ZnCartoon::SignalRunningStatus, this, &ZnCartoonSetWidget::slotModelUpdate);
    connect(cartoon, &ZnCartoon::SignalIdChanged, this, &ZnCartoonSetWidget::SlotIdChanged);
    // A destroyed animation takes itself out of group_, so later commits do not touch it.
    connect(cartoon, &QObject::destroyed, this,
            qOverload<QObject*>(&ZnCartoonSetWidget::DetachModels));
    group_.append(cartoon);
  }
  if (group_.isEmpty()) {
    id_ = QString();
    return;
  }
  // The first animation stands for the group: it fills the form and its id becomes the group's.
  ShowCartoon(group_.first());
  id_ = group_.first()->GetCartoonId();
}

// During destroyed, p is no longer a ZnCartoon, so only addresses are compared. The rest of the
// group stays attached.
void ZnCartoonSetWidget::DetachModels(QObject* p) {
  if (!p)
    return;
  disconnect(p, nullptr, this, nullptr);
  for (int i = 0; i < group_.size(); ++i) {
    if (static_cast<QObject*>(group_.at(i)) == p) {
      group_.remove(i);
      return;
    }
  }
}

// Leaves the form and id_ as they were. With group_ empty, edits, effect choices and previews do
// nothing.
void ZnCartoonSetWidget::DetachModels() {
  for (ZnCartoon* cartoon : qAsConst(group_))
    disconnect(cartoon, nullptr, this, nullptr);
  group_.clear();
}

// Shows whichever animation reported last, not necessarily the first of the group.
void ZnCartoonSetWidget::slotModelUpdate() {
  if (auto* cartoon = qobject_cast<ZnCartoon*>(sender()))
    ShowCartoon(cartoon);
}

void ZnCartoonSetWidget::SlotIdChanged(QString id) {
  // If three animations report the same new id, the first report updates id_ and emits; the other
  // two find it equal and stop, so listeners hear of it once.
  if (id == id_)
    return;
  const QString previous = id_;
  id_ = id;
  emit SignalIdUpdate(previous, id);
}

void ZnCartoonSetWidget::announceFreshId() {
  // id_ keeps its value here; it follows in SlotIdChanged once an animation reports the new id, or
  // in AttachModels.
  emit SignalIdUpdate(id_, freshId());
}

// The change is made on a copy of each animation's own settings, so what it does not touch may
// differ within the group: with delays 1 and 2, a new duration leaves both delays as they are.
void ZnCartoonSetWidget::commit(const std::function<void(CartoonGroupCommand::Settings&)>& change) {
  if (group_.isEmpty())
    return;
  // A copy, because signals sent while settings are applied could lead to group_ being changed.
  const QVector<ZnCartoon*> group = group_;
  const QString fresh = freshId();
  QVector<CartoonGroupCommand::Settings> after;
  bool changed = false;
  for (ZnCartoon* cartoon : group) {
    const CartoonGroupCommand::Settings before = CartoonGroupCommand::Read(cartoon);
    CartoonGroupCommand::Settings s = before;
    change(s);
    // Runs for each kind of edit, so even a new name lifts a duration that is below the minimum,
    // and that counts as a change.
    s.durationS = qMax(s.durationS, ZnCartoon::kMinDurationS);
    s.id = fresh;
    // The id is left out of the comparison, since a fresh one would make each commit look like a
    // change.
    changed = changed || !s.sameButId(before);
    after.append(s);
  }
  // Nothing to undo: the group still gets its fresh id.
  if (!changed) {
    announceFreshId();
    return;
  }
  // Without a manager, a current page or its stack, or when Make returns null, the loop at the end
  // applies the settings with no undo step.
  ZnCGManager* pages = ZnCGManager::instance();
  ZnCG* page = pages ? pages->GetCurCG() : nullptr;
  QUndoStack* stack = page ? pages->GetUndoStack(page) : nullptr;
  if (CartoonGroupCommand* command =
          stack ? CartoonGroupCommand::Make(page, group, after) : nullptr) {
    // push runs the command's redo at once, so the settings must not be applied again below.
    stack->push(command);
    return;
  }
  for (int i = 0; i < group.size(); ++i)
    CartoonGroupCommand::Apply(group.at(i), after.at(i));
}

void ZnCartoonSetWidget::slotTypeChanged(QString strEffect) {
  if (group_.isEmpty())
    return;
  const QString effectId = m_uiEffect->currentData(Qt::UserRole + 1).toString();
  // Presets are looked up first, so a stored effect with a preset's name is not reached. Neither
  // branch pushes an undo command here.
  if (const AnimationPreset* preset = presetNamed(strEffect)) {
    const QString group = effect_type_->currentText();
    // Loops over a copy, since the call can signal back into this widget.
    for (ZnCartoon* cartoon : QVector<ZnCartoon*>(group_))
      cartoon->SetOldCartoonType(E_CG_EFFECT(preset->code), group);
    announceFreshId();
    return;
  }
  const QByteArray content = ZnCGGlobalSetting::instance().GetEffectbyId(effectId);
  // Without content the group keeps its effect and no new id is announced.
  if (content.isEmpty())
    return;
  const QJsonObject effect = EffectExchangeFile::Decode(content);
  for (ZnCartoon* cartoon : QVector<ZnCartoon*>(group_))
    cartoon->SetEffectArgsUnformat(effect);
  announceFreshId();
}

void ZnCartoonSetWidget::slotDurationChanged() {
  // Text that does not parse, such as an empty field, reads as 0, which commit raises to the
  // minimum duration.
  const float seconds = m_uiDuration->text().toFloat();
  commit([seconds](CartoonGroupCommand::Settings& s) { s.durationS = seconds; });
}

void ZnCartoonSetWidget::slotDelayTimeChanged() {
  // Unlike the duration, a delay of 0 is kept, and so is the 0 read from an empty field.
  const float seconds = m_uiTimeDelay->text().toFloat();
  commit([seconds](CartoonGroupCommand::Settings& s) { s.delayS = seconds; });
}

void ZnCartoonSetWidget::slotRepeatTimesChanged(int iRepeat) {
  commit([iRepeat](CartoonGroupCommand::Settings& s) { s.repeat = iRepeat; });
}

void ZnCartoonSetWidget::SetName(const QString& name) {
  commit([name](CartoonGroupCommand::Settings& s) { s.name = name; });
}

void ZnCartoonSetWidget::slotPreView() {
  if (group_.isEmpty())
    return;
  for (ZnCartoon* cartoon : QVector<ZnCartoon*>(group_))
    cartoon->SetPreviewMark(true);
  // The first animation's status is read after all are marked; listeners get true when it is 0.
  emit SignalPreview(group_.first()->GetPreviewStatus() == 0);
}

bool ZnCartoonSetWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_uiDuration && watched != m_uiTimeDelay)
    return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
      return false;
    // clearFocus sends a FocusOut back through this filter, and the branch below commits.
    // Committing here as well would do it twice.
    auto* edit = static_cast<QWidget*>(watched);
    // Losing the focus commits; an edit that has none commits at once.
    if (edit->hasFocus())
      edit->clearFocus();
    else if (edit == m_uiDuration)
      slotDurationChanged();
    else
      slotDelayTimeChanged();
  } else if (event->type() == QEvent::FocusOut) {
    // Leaving a field commits even if nothing was typed; when the number equals the stored one,
    // commit only announces a fresh id.
    if (watched == m_uiDuration)
      slotDurationChanged();
    else
      slotDelayTimeChanged();
  }
  // The filter only listens: false lets the field handle the event as usual.
  return false;
}
