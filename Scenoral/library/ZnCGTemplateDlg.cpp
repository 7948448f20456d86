/*
 * Builds the dialog for browsing template files and adding their pages to a project. A row chosen
 * in the tree arrives at itemClicked(), which resolves the file's path and has the card list load
 * it; add() later reads the checked cards and needs that same path to bring in the media.
 * Importing and deleting are handed to the tree, whose change of current row then refreshes the
 * cards through the same signals.
 */
#include "ZnCGTemplateDlg.h"

#include "ZnCGTemplateListWidget.h"
#include "ZnCGTreeWidget.h"
#include "core/ZnStyleSheet.h"
#include "dialogs/ZnSimpleTitlebar.h"

#include <HNsNmLayout.h>
#include <VNsNmLayout.h>
#include <ZnGrayButton.h>
#include <ZnYellowButton.h>
#include <ZnCG/resource_pool/ResourcePool.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>

using ZnCG_NS::ResourcePool;

namespace {

// Button must be constructible from a parent and a text and must offer setType(); an empty icon
// path leaves the button without an icon.
template <typename Button>
Button* makeButton(QWidget* parent, const QString& text, const QString& icon, const char* type) {
  auto* button = new Button(parent, QString());
  button->setText(text);
  if (!icon.isEmpty())
    button->setIcon(QIcon(icon));
  button->setType(QString::fromLatin1(type));
  return button;
}

}  // namespace

ZnCGTemplateDlg::ZnCGTemplateDlg(QWidget* parent) : ZnCGBaseDlg(parent, 1) {
  setWindowTitle(QStringLiteral("模板"));
  setStyleSheet(ReadEditorStyleSheet(QStringLiteral("default.qss")));
  setObjectName(QStringLiteral("ZnCGTemplateDlg"));

  auto* titleBar = new ZnSimpleTitlebar(this);
  titleBar->setTitle(QStringLiteral("模板"));

  cards_ = new ZnCGTemplateListWidget(this);
  cards_->horizontalScrollBar()->setObjectName(QStringLiteral("ZnCGTemplateDlg_QScrollBar"));

  auto* leftFrame = new QFrame(this);
  leftFrame->setObjectName(QStringLiteral("ZnCGTemplateDlg_leftFrame"));
  auto* scrollArea = new QScrollArea(leftFrame);
  scrollArea->setObjectName(QStringLiteral("ZnCGTemplateDlg_scrollArea"));
  scrollArea->setWidgetResizable(true);
  scrollArea->horizontalScrollBar()->setObjectName(QStringLiteral("ZnCGTemplateDlg_QScrollBar"));
  tree_ = new ZnCGTreeWidget(scrollArea);
  scrollArea->setWidget(tree_);
  // The tree filled its rows in its constructor but makes the first template current only when
  // shown, so connecting here is early enough to receive that first selection.
  connect(tree_, &ZnCGTreeWidget::itemClicked_s, this, &ZnCGTemplateDlg::itemClicked);
  connect(tree_, &ZnCGTreeWidget::noSelectItem, this, &ZnCGTemplateDlg::noSelectItem);
  auto* leftLayout = new QVBoxLayout(leftFrame);
  leftLayout->setSpacing(20);
  leftLayout->setContentsMargins(0, 0, 0, 10);
  leftLayout->addWidget(scrollArea);
  auto* under = new QHBoxLayout();
  under->setSpacing(10);
  leftLayout->addLayout(under);

  auto* top = new HNsNmLayout();
  top->addWidget(leftFrame);
  top->addStretch();
  top->addWidget(cards_);

  import_ = makeButton<ZnGrayButton>(this, QStringLiteral("导入本地CG"),
                                     QStringLiteral(":/ZnOnair_Studio/Resources/import.png"),
                                     "ZnCGTemplateDlg_importTemplate");
  delete_ = makeButton<ZnGrayButton>(this, QStringLiteral("删除"),
                                     QStringLiteral(":/ZnOnair_Studio/Resources/delete.png"),
                                     "ZnCGTemplateDlg_deleteTemplate");
  add_ = makeButton<ZnYellowButton>(this, QStringLiteral("添加"), QString(), "ZnCGTemplateDlg_add");
  cancel_ =
      makeButton<ZnGrayButton>(this, QStringLiteral("取消"), QString(), "ZnCGTemplateDlg_cancel");
  connect(import_, &QPushButton::clicked, this, &ZnCGTemplateDlg::importTemplate);
  connect(delete_, &QPushButton::clicked, this, &ZnCGTemplateDlg::deleteItem);
  connect(add_, &QPushButton::clicked, this, &ZnCGTemplateDlg::add);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  buttons->addWidget(import_);
  buttons->addWidget(delete_);
  buttons->addStretch();
  buttons->addWidget(add_);
  buttons->addWidget(cancel_);

  auto* content = new QVBoxLayout();
  content->setContentsMargins(20, 22, 20, 15);
  content->setSpacing(20);
  content->addLayout(top);
  content->addLayout(buttons);

  auto* layout = new VNsNmLayout(this);
  layout->addWidget(titleBar);
  layout->addLayout(content);
  layout->addStretch();
}

ZnCGTemplateDlg::~ZnCGTemplateDlg() {
  ResourcePool::Instance()->CleanResource();
}

// Runs for a chosen row and again after the current template is renamed, so templatePath_ keeps
// pointing at the file the cards came from. Category "A" and name "B" give root/A/B.zn.
void ZnCGTemplateDlg::itemClicked(QString title, QString itemText) {
  templatePath_ = tree_->templatePath(title, itemText);
  cards_->load(templatePath_);
}

// templatePath_ keeps its old value here; add() does not reach it while no card is checked.
void ZnCGTemplateDlg::noSelectItem() {
  cards_->clear();
}

void ZnCGTemplateDlg::deleteItem() {
  tree_->deleteItem();
}

void ZnCGTemplateDlg::importTemplate() {
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("打开工程文件"),
                                   importFolder_.isEmpty() ? QStringLiteral(".") : importFolder_,
                                   QStringLiteral("工程文件(*.zn)"));
  // A cancelled file dialog returns an empty string; leaving first keeps the remembered folder.
  if (file.isEmpty())
    return;
  importFolder_ = QFileInfo(file).absolutePath();
  tree_->importTemplate(file);
}

void ZnCGTemplateDlg::add() {
  const std::vector<QVariant> pages = cards_->selectedCgs();
  if (pages.empty())
    return;
  QFile file(templatePath_);
  // The media go into the pool before the signal, since receivers rely on them. Directly connected
  // receivers finish inside emit, so the cleanup below comes after them; a queued one would run
  // after the cleanup.
  ResourcePool::Instance()->AddResource(&file);
  emit addCgTemplate(pages);
  // Clicking the button can move the keyboard focus, and the card list learns of Ctrl and Shift
  // only through its own key events.
  cards_->setFocus();
  // Media of the template that no page took are dropped again.
  ResourcePool::Instance()->CleanResource();
}
