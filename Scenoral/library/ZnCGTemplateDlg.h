#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QString>
#include <QVariant>

#include <vector>

class ZnCGTemplateListWidget;
class ZnCGTreeWidget;
class ZnGrayButton;

// The template library: categories and templates on the left, the cards of
// the chosen template's pages on the right; the checked pages are added to
// the project through addCgTemplate, as often as the operator likes, until
// the dialog is closed.
class ZnCGTemplateDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnCGTemplateDlg(QWidget* parent = nullptr);
  ~ZnCGTemplateDlg() override;

  ZnCGTreeWidget* tree() const { return tree_; }
  ZnCGTemplateListWidget* cards() const { return cards_; }
  ZnGrayButton* importButton() const { return import_; }
  ZnGrayButton* deleteButton() const { return delete_; }
  QPushButton* addButton() const { return add_; }
  ZnGrayButton* cancelButton() const { return cancel_; }
  QString currentTemplatePath() const { return templatePath_; }

 signals:
  // One page object of the template's "CGS" array per checked card. The
  // template's media are in the media pool while the receivers run.
  void addCgTemplate(std::vector<QVariant> cgs);

 public slots:
  void add();
  void itemClicked(QString title, QString itemText);
  void deleteItem();
  void importTemplate();
  void noSelectItem();

 private:
  ZnCGTreeWidget* tree_ = nullptr;
  ZnCGTemplateListWidget* cards_ = nullptr;
  ZnGrayButton* import_ = nullptr;
  ZnGrayButton* delete_ = nullptr;
  QPushButton* add_ = nullptr;
  ZnGrayButton* cancel_ = nullptr;
  QString importFolder_;
  QString templatePath_;
};
