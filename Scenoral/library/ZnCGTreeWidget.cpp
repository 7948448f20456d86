/*
 * Mirrors a folder of template files as a two-level tree and keeps files and rows in step. Paths
 * are rebuilt from the header's text and the row's text, so those texts must match the names on
 * disk. Import, delete and rename touch the file first and add, remove or relabel the template row
 * only when that worked. A change of current row passes through currentItemChanged(), which tells
 * the outside which template to show, or that there is none.
 */
#include "ZnCGTreeWidget.h"

#include "ZnCGListWidgetItem.h"
#include "ZnCGListWidgetTitle.h"

#include <platform/AppDir.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString ZnCGTreeWidget::kUserCategory = QStringLiteral("自定义");

namespace {
const QString kTemplateSuffix = QStringLiteral(".zn");
}

ZnCGTreeWidget::ZnCGTreeWidget(QWidget* parent)
    : QTreeWidget(parent), rootPath_(ZnPlatform::AppFilePath(QStringLiteral("example"))) {
  setObjectName(QStringLiteral("ZnCGTreeWidget"));
  setFocusPolicy(Qt::NoFocus);
  setHeaderHidden(true);
  setIndentation(0);
  // The slot hides the base signal of the same name, so the signal is named through QTreeWidget.
  connect(this, &QTreeWidget::currentItemChanged, this, &ZnCGTreeWidget::currentItemChanged);
  loadTemplates();
}

QString ZnCGTreeWidget::templatePath(const QString& category, const QString& name) const {
  return rootPath_ + QLatin1Char('/') + category + QLatin1Char('/') + name + kTemplateSuffix;
}

void ZnCGTreeWidget::loadTemplates() {
  const QFileInfoList folders = QDir(rootPath_).entryInfoList(
      QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& folder : folders) {
    const QString category = folder.fileName();
    QTreeWidgetItem* row = addCategory(category);
    // The user's row is remembered so that importTemplate() adds to it instead of creating a
    // second header.
    const bool user = category == kUserCategory;
    if (user)
      userCategory_ = row;
    // Template files only: rename and delete act on "<name>.zn".
    QDir dir(folder.absoluteFilePath());
    dir.setNameFilters({QLatin1Char('*') + kTemplateSuffix});
    // Size alone puts the largest first; Reversed turns that round, so the smallest file leads.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::CaseSensitive,
                          QDir::Size | QDir::Reversed);
    for (const QFileInfo& file : files) {
      // Only the last suffix is cut, so "a.b.zn" becomes "a.b" and templatePath() leads back to
      // the same file.
      addTemplateRow(row,
                     user ? ZnCGListWidgetItem::UserTemplate : ZnCGListWidgetItem::BuiltInTemplate,
                     file.completeBaseName());
    }
  }
}

QTreeWidgetItem* ZnCGTreeWidget::addCategory(const QString& name) {
  auto* row = new QTreeWidgetItem(this, QStringList(QString()));
  auto* header = new ZnCGListWidgetTitle(name);
  header->setTreeItem(row);
  connect(header, &ZnCGListWidgetTitle::expandList, this, &ZnCGTreeWidget::expandList);
  setItemWidget(row, 0, header);
  header->setExpanded(true);
  return row;
}

QTreeWidgetItem* ZnCGTreeWidget::addTemplateRow(QTreeWidgetItem* category, int type,
                                                const QString& name) {
  auto* row = new QTreeWidgetItem(category, QStringList(QString()));
  auto* item = new ZnCGListWidgetItem(type);
  connect(item, &ZnCGListWidgetItem::updateItemName, this, &ZnCGTreeWidget::updateItemName);
  item->setText(name);
  setItemWidget(row, 0, item);
  return row;
}

ZnCGListWidgetItem* ZnCGTreeWidget::templateOf(QTreeWidgetItem* row) const {
  return row ? qobject_cast<ZnCGListWidgetItem*>(itemWidget(row, 0)) : nullptr;
}

QString ZnCGTreeWidget::categoryOf(QTreeWidgetItem* row) const {
  QTreeWidgetItem* category = row ? row->parent() : nullptr;
  auto* header = category ? qobject_cast<ZnCGListWidgetTitle*>(itemWidget(category, 0)) : nullptr;
  return header ? header->text() : QString();
}

QTreeWidgetItem* ZnCGTreeWidget::rowOf(const ZnCGListWidgetItem* item) const {
  for (QTreeWidgetItemIterator it(const_cast<ZnCGTreeWidget*>(this)); *it; ++it) {
    if (itemWidget(*it, 0) == item)
      return *it;
  }
  return nullptr;
}

// With "A" and "A - 副本" both taken, a call with n = 1 tries those two and returns "A - 副本 (2)".
// The check looks at the disk, not at the rows, because copy and rename refuse an existing target.
QString ZnCGTreeWidget::uniqueName(const QString& category, const QString& candidate,
                                   const QString& base, int n) const {
  QString name = candidate;
  while (QFile::exists(templatePath(category, name))) {
    name = n == 1 ? QStringLiteral("%1 - 副本").arg(base)
                  : QStringLiteral("%1 - 副本 (%2)").arg(base).arg(n);
    ++n;
  }
  return name;
}

void ZnCGTreeWidget::importTemplate(const QString& file) {
  if (!userCategory_)
    userCategory_ = addCategory(kUserCategory);
  const QString base = QFileInfo(file).completeBaseName();
  const QString name = uniqueName(kUserCategory, base, base, 1);
  // One level only: without the library folder the copy fails below.
  QDir(rootPath_).mkdir(kUserCategory);
  if (!QFile::copy(file, templatePath(kUserCategory, name)))
    return;
  // Making the row current runs currentItemChanged(), which announces the new template.
  setCurrentItem(addTemplateRow(userCategory_, ZnCGListWidgetItem::UserTemplate, name));
}

bool ZnCGTreeWidget::deleteItem() {
  QTreeWidgetItem* row = currentItem();
  ZnCGListWidgetItem* item = templateOf(row);
  // Headers have no template widget, and built-in templates are of another type: both are refused
  // before any file is touched.
  if (!item || item->type() != ZnCGListWidgetItem::UserTemplate || !row->parent())
    return false;
  if (!QFile::remove(templatePath(categoryOf(row), item->text())))
    return false;
  // The next row becomes current before this one goes, so the cards follow
  // it and nothing refers to the row being deleted.
  QTreeWidgetItem* next = itemBelow(row);
  // The neighbour may be a header row; then noSelectItem goes out instead of a template.
  setCurrentItem(next ? next : itemAbove(row));
  delete row;
  return true;
}

void ZnCGTreeWidget::updateItemName(ZnCGListWidgetItem* item, QString itemName) {
  QTreeWidgetItem* row = rowOf(item);
  if (!row || item->type() != ZnCGListWidgetItem::UserTemplate)
    return;
  const QString category = categoryOf(row);
  const QString name = uniqueName(category, itemName, itemName, 1);
  // The item still holds the old name here; setting the new text before the rename would lose the
  // path of the existing file.
  if (!QFile::rename(templatePath(category, item->text()), templatePath(category, name)))
    return;
  item->setText(name);
  // Whoever shows the current template follows it to its new file.
  if (row == currentItem())
    emit itemClicked_s(category, name);
}

// A true collapse opens the row, as the value goes straight to setExpanded().
void ZnCGTreeWidget::expandList(QTreeWidgetItem* treeWidgetItem, bool collapse) {
  if (!treeWidgetItem || treeWidgetItem->treeWidget() != this)
    return;
  treeWidgetItem->setExpanded(collapse);
}

void ZnCGTreeWidget::currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  // Either pointer may be null; templateOf() answers null for that as it does for a header.
  if (ZnCGListWidgetItem* item = templateOf(current)) {
    item->setChecked(true);
    emit itemClicked_s(categoryOf(current), item->text());
  } else {
    emit noSelectItem();
  }
  if (ZnCGListWidgetItem* item = templateOf(previous))
    item->setChecked(false);
}

void ZnCGTreeWidget::showEvent(QShowEvent* event) {
  QTreeWidget::showEvent(event);
  if (shown_)
    return;
  // Set even when no template is found, so later shows leave the current row alone. Categories
  // without templates are passed over below.
  shown_ = true;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->childCount() > 0) {
      setCurrentItem(topLevelItem(i)->child(0));
      return;
    }
  }
}
