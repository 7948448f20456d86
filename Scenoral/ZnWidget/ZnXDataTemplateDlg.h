#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QStringList>

class ZnComboBox;
class ZnYellowButton;

// The modal dialog in which the user picks the stored microblog or live
// comments source of a comments template; it then finds the columns that
// carry the template's picture, name and text fields.
class ZnXDataTemplateDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  explicit ZnXDataTemplateDlg(QWidget* parent = nullptr);

  QString getTableName() const;
  // Titles of the columns that carry the fields, in field order; filled by
  // confirm.
  QStringList getFieldTitles() const { return fieldTitles_; }
  // Titles of all columns of the chosen source, in column order.
  QStringList getColumnTitles() const;

  ZnComboBox* sourceChoice() const { return source_; }
  ZnYellowButton* okButton() const { return ok_; }

 public slots:
  void confirm();

 private:
  QStringList fieldTitles_;
  ZnComboBox* source_ = nullptr;
  ZnYellowButton* ok_ = nullptr;
};
