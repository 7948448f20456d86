/*
 * Shows stored effects as a two-level tree and keeps it in step with the engine's database. The
 * constructor builds the group rows first, because effect rows are hung under a parent looked up
 * in groups_, and then loads the database. Creating, regrouping, deleting and importing change the
 * database first and touch the rows only once that has succeeded. An effect's id, group and name
 * also live inside its encoded content, and loading reads them from there, so code that stores an
 * effect has to set both.
 */
#include "AnimatorLeftWidget.h"

#include "AnimatorItemWidget.h"
#include "EffectExchangeFile.h"

#include "core/ZnCGEditGlobalSetting.h"
#include "core/ZnConfig.h"
#include "dialogs/WidgetStyleSheet.h"
#include "dialogs/ZnMsgDlg.h"
#include "library/ZnCGListWidgetTitle.h"

#include <ZnCG/ZnCGGlobalSetting.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QUuid>

namespace {

ZnCGGlobalSetting& engine() {
  return ZnCGGlobalSetting::instance();
}

// Modal: the caller waits here until the user closes the box.
void notice(const QString& text) {
  ZnMsgDlg box(text, 0);
  box.exec();
}

QString newId() {
  return QUuid::createUuid().toString(QUuid::WithBraces);
}

}  // namespace

// Built once and shared by reference. These texts are stored in effects as their group and are the
// keys of groups_, so changing one leaves effects stored under the old text without a matching
// row. CustomGroup takes the last entry, so a new group belongs before it.
const QStringList& AnimatorLeftWidget::Groups() {
  static const QStringList groups = {QStringLiteral("入场动画"), QStringLiteral("出场动画"),
                                     QStringLiteral("强调动画"), QStringLiteral("自定义动画")};
  return groups;
}

QString AnimatorLeftWidget::CustomGroup() {
  return Groups().last();
}

AnimatorLeftWidget::AnimatorLeftWidget(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setIndentation(0);
  buildGroups();
  loadStoredEffects();
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Connected only after loading, so filling the tree does not run these slots.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &AnimatorLeftWidget::SlotSelectionChanged);
  // A group opened or closed by the tree itself (a row made current in it,
  // a key) turns its arrow too.
  connect(this, &QTreeView::expanded, this, &AnimatorLeftWidget::followGroupTitle);
  connect(this, &QTreeView::collapsed, this, &AnimatorLeftWidget::followGroupTitle);
  loadWidgetStyleSheet(this, QStringLiteral("default.qss"));
}

void AnimatorLeftWidget::buildGroups() {
  ZnCGListWidgetTitle* first = nullptr;
  for (const QString& group : Groups()) {
    auto* row = new QTreeWidgetItem(this);
    // GetCurrentGroup reads this role back from the parent of an effect row.
    row->setData(0, kGroupRole, group);
    auto* title = new ZnCGListWidgetTitle(group);
    title->setTreeItem(row);
    setItemWidget(row, 0, title);
    connect(title, &ZnCGListWidgetTitle::expandList, this, &AnimatorLeftWidget::SlotexpandList);
    groups_.insert(group, row);
    if (!first)
      first = title;
  }
  // Never null here, since Groups() is a fixed list with entries.
  first->setExpanded(true);
}

void AnimatorLeftWidget::loadStoredEffects() {
  for (const QByteArray& content : engine().GetAllEffectFromDB()) {
    const QJsonObject effect = EffectExchangeFile::Decode(content);
    const QJsonValue group = effect.value(QStringLiteral("group"));
    // Content that does not decode gives an empty object, so its row lands in the custom group
    // with the fallback name and an empty id.
    AddEffectItem(group.isString() ? group.toString() : CustomGroup(),
                  {effect.value(QStringLiteral("name")).toString(QStringLiteral("文件名异常")),
                   effect.value(QStringLiteral("id")).toString()});
  }
}

// Null for group rows as well, because their widget is a title and the cast fails.
AnimatorItemWidget* AnimatorLeftWidget::rowWidget(QTreeWidgetItem* item) const {
  return item ? qobject_cast<AnimatorItemWidget*>(itemWidget(item, 0)) : nullptr;
}

void AnimatorLeftWidget::refreshRow(QTreeWidgetItem* item) {
  if (AnimatorItemWidget* widget = rowWidget(item))
    widget->Refresh();
}

// The item must already be in the tree, because setItemWidget finds the cell through the item's
// index. The tree then owns the widget.
void AnimatorLeftWidget::giveRowWidget(QTreeWidgetItem* item) {
  auto* widget = new AnimatorItemWidget;
  setItemWidget(item, 0, widget);
  widget->SetItem(item);
  connect(widget, &AnimatorItemWidget::SignalDelete, this, &AnimatorLeftWidget::Slotdelete);
}

// Adds the row only and stores nothing. An unknown group adds no row and returns null.
QTreeWidgetItem* AnimatorLeftWidget::AddEffectItem(const QString& group,
                                                   const QPair<QString, QString>& nameAndId) {
  QTreeWidgetItem* parent = groups_.value(group);
  if (!parent)
    return nullptr;
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, nameAndId.first);
  item->setData(0, kIdRole, nameAndId.second);
  giveRowWidget(item);
  return item;
}

void AnimatorLeftWidget::AddEffectItems(const QString& group,
                                        const QList<QPair<QString, QString>>& namesAndIds) {
  for (const auto& pair : namesAndIds)
    AddEffectItem(group, pair);
}

bool AnimatorLeftWidget::IsGroupItem(const QTreeWidgetItem* item) {
  return item && !item->parent();
}

// Empty when nothing or a group row is current. The group is read from the parent row, so it stays
// right after MoveToGroup.
QString AnimatorLeftWidget::GetCurrentGroup() const {
  const QTreeWidgetItem* item = currentItem();
  if (!item || IsGroupItem(item))
    return QString();
  return item->parent()->data(0, kGroupRole).toString();
}

QString AnimatorLeftWidget::GetCurrentId() const {
  const QTreeWidgetItem* item = currentItem();
  return item ? item->data(0, kIdRole).toString() : QString();
}

QString AnimatorLeftWidget::GetCurrentName() const {
  const QTreeWidgetItem* item = currentItem();
  return item ? item->text(0) : QString();
}

// rowWidget gives null for a group row and for no current row, so both are left alone. Only the
// row changes; nothing is written to the database here.
void AnimatorLeftWidget::RenameCurrent(const QString& name) {
  QTreeWidgetItem* item = currentItem();
  AnimatorItemWidget* widget = rowWidget(item);
  if (!widget)
    return;
  item->setText(0, name);
  widget->Refresh();
}

void AnimatorLeftWidget::SlotexpandList(QTreeWidgetItem* item, bool expanded) {
  if (item)
    item->setExpanded(expanded);
}

// The return path of SlotexpandList: there a title drives its row, here the row drives its title.
// A title that already agrees is left alone.
void AnimatorLeftWidget::followGroupTitle(const QModelIndex& index) {
  QTreeWidgetItem* group = itemFromIndex(index);
  auto* title = group ? qobject_cast<ZnCGListWidgetTitle*>(itemWidget(group, 0)) : nullptr;
  if (title && title->isExpanded() != group->isExpanded())
    title->setExpanded(group->isExpanded());
}

void AnimatorLeftWidget::showAsCurrent(QTreeWidgetItem* item) {
  // Where the user sees it: its group opens.
  if (item && item->parent())
    item->parent()->setExpanded(true);
  setCurrentItem(item);
}

void AnimatorLeftWidget::NewEffect() {
  const QString id = newId();
  const QString name = engine().GetEffectUniqueName(QStringLiteral("未命名"), QStringLiteral("-1"));
  QJsonObject effect;
  effect.insert(QStringLiteral("id"), id);
  effect.insert(QStringLiteral("group"), CustomGroup());
  effect.insert(QStringLiteral("name"), name);
  // Stored before the row is added, so a failure leaves no row without a record behind it.
  if (!engine().AddEffectToDB(id, name, CustomGroup(), EffectExchangeFile::Encode(effect))) {
    notice(QStringLiteral("创建失败,请重试!"));
    return;
  }
  showAsCurrent(AddEffectItem(CustomGroup(), {name, id}));
}

void AnimatorLeftWidget::MoveToGroup(const QString& group) {
  QTreeWidgetItem* target = groups_.value(group);
  QTreeWidgetItem* item = currentItem();
  if (!target || !item || IsGroupItem(item))
    return;
  const QString id = item->data(0, kIdRole).toString();
  QJsonObject effect = EffectExchangeFile::Decode(engine().GetEffectbyId(id));
  // loadStoredEffects places rows by the group inside the content, so passing it to the database
  // call alone would not last past the next load.
  effect.insert(QStringLiteral("group"), group);
  if (!engine().UpdateEffectToDB(id, item->text(0), group, EffectExchangeFile::Encode(effect)))
    return;
  // The row widget goes with the row; the moved row gets a fresh one.
  removeItemWidget(item, 0);
  // addChild ignores an item that still has a parent, so the row is detached first. It becomes the
  // last row of the target, even when that is the group it came from.
  item->parent()->removeChild(item);
  target->addChild(item);
  giveRowWidget(item);
  showAsCurrent(item);
}

QList<QTreeWidgetItem*> AnimatorLeftWidget::selectedEffects() const {
  QList<QTreeWidgetItem*> effects;
  for (QTreeWidgetItem* item : selectedItems()) {
    if (!IsGroupItem(item))
      effects << item;
  }
  return effects;
}

void AnimatorLeftWidget::Slotdelete(QTreeWidgetItem*) {
  SlotDatabaseDel();
}

void AnimatorLeftWidget::SlotDatabaseDel() {
  emit SignalPreviewStop();
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (selected.isEmpty())
    return;
  const QString name = selected.first()->text(0);
  // With three rows selected and “A” first, the question names “A” and a total of 3; a single row
  // is asked about by name alone.
  const QString subject =
      selected.size() == 1
          ? name
          : QStringLiteral("包括“%1”在内的共 %2 个动画").arg(name).arg(selected.size());
  ZnMsgDlg question(QStringLiteral("确定删除：%1?").arg(subject), 1);
  question.exec();
  if (question.m_nResult != ZnMsgDlg::ResultYes)
    return;
  for (QTreeWidgetItem* item : selected) {
    // A failed deletion keeps its row and the loop goes on. Deleting an item also takes it out of
    // the tree; effect rows have no children, so no later pointer in the list is freed along with
    // it.
    if (IsGroupItem(item) || !engine().DelEffectbyId(item->data(0, kIdRole).toString()))
      continue;
    delete item;
  }
}

// Rows that stay selected are in neither range, so the last loop reaches them too. Group rows pass
// through without effect, as refreshRow finds no row widget.
void AnimatorLeftWidget::SlotSelectionChanged(const QItemSelection& selected,
                                              const QItemSelection& deselected) {
  for (const QItemSelection& range : {selected, deselected}) {
    for (const QModelIndex& index : range.indexes())
      refreshRow(itemFromIndex(index));
  }
  for (QTreeWidgetItem* item : selectedItems())
    refreshRow(item);
}

QString AnimatorLeftWidget::exportStartFolder() const {
  // The empty test is needed because QDir takes an empty path as the working directory, which
  // exists. A remembered folder that is gone falls back to ReadSavePath.
  const QString remembered = ZnCGEditGlobalSetting::instance()->GetEffectExportPath();
  if (!remembered.isEmpty() && QDir(remembered).exists())
    return remembered;
  return ReadSavePath();
}

void AnimatorLeftWidget::SlotDatabaseExport() {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) {
    notice(QStringLiteral("未选中动画!"));
    return;
  }
  // One selected row “A” proposes “A_动画”; several with “A” first propose “A_等动画”.
  const QString proposed =
      selected.first()->text(0) +
      (selected.size() == 1 ? QStringLiteral("_动画") : QStringLiteral("_等动画"));
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("保存"), exportStartFolder() + QLatin1Char('/') + proposed,
      QStringLiteral("CG文件(*.cgef)"));
  if (path.isEmpty())
    return;
  // The content goes out exactly as stored, still Base64, without being decoded; group rows are
  // left out.
  QList<QPair<QString, QByteArray>> effects;
  for (QTreeWidgetItem* item : selectedEffects())
    effects.append({item->text(0), engine().GetEffectbyId(item->data(0, kIdRole).toString())});
  // Remembered before writing, so the chosen folder is kept even when the write fails.
  ZnCGEditGlobalSetting::instance()->SetEffectExportPath(QFileInfo(path).absolutePath());
  QString error;
  if (!EffectExchangeFile::WriteFile(path, effects, &error))
    notice(QStringLiteral("文件:%1\n导出失败:%2").arg(path, error));
}

void AnimatorLeftWidget::SlotDatabaseImport() {
  const QStringList paths =
      QFileDialog::getOpenFileNames(this, QStringLiteral("打开图片文件"), ReadSavePath(),
                                    QStringLiteral("图片文件(*.cgef *.cgdb)"));
  for (const QString& path : paths) {
    if (!path.isEmpty())
      importFile(path);
  }
}

// Silent only when something was stored and no problem came up. With five entries of which one is
// refused, the notice says 4 were imported and adds the refusal line. A clamped effect is stored
// and still has its line.
int AnimatorLeftWidget::importFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  file.close();
  const EffectExchangeFile::Contents contents = EffectExchangeFile::ReadFile(path);
  int stored = 0;
  QStringList problems = contents.problems;
  for (const EffectExchangeFile::Entry& entry : contents.effects) {
    if (importEffect(entry.name, entry.effect))
      ++stored;
    else
      problems << QStringLiteral("动画“%1”未能保存").arg(entry.name);
  }
  QString text = QStringLiteral("文件:") + path + QLatin1Char('\n');
  if (stored == 0)
    text += QStringLiteral("导入失败,文件可能被损坏!");
  else if (!problems.isEmpty())
    text += QStringLiteral("已导入 %1 个动画").arg(stored);
  if (stored == 0 || !problems.isEmpty())
    notice(problems.isEmpty() ? text : text + QLatin1Char('\n') + problems.join(QLatin1Char('\n')));
  return stored;
}

// The effect is taken by value because its id, name and perhaps group are rewritten before
// storing. A fresh id means an import never replaces a stored effect, so importing a file twice
// gives two sets of rows. The name comes from the entry's key, not from the effect's own name, and
// an effect without a string id goes to the custom group whatever group it claims.
bool AnimatorLeftWidget::importEffect(const QString& key, QJsonObject effect) {
  QString group = effect.value(QStringLiteral("group")).toString();
  if (!effect.value(QStringLiteral("id")).isString()) {
    group = CustomGroup();
    effect.insert(QStringLiteral("group"), group);
  }
  const QString id = newId();
  const QString name = engine().GetEffectUniqueName(key, QStringLiteral("-1"));
  effect.insert(QStringLiteral("id"), id);
  effect.insert(QStringLiteral("name"), name);
  if (!engine().AddEffectToDB(id, name, group, EffectExchangeFile::Encode(effect)))
    return false;
  AddEffectItem(group, {name, id});
  return true;
}
