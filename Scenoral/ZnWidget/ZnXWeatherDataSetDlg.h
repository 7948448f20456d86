#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QMap>
#include <QString>

class ZnComboBox;
class ZnGrayButton;
class ZnLabel;
class ZnLineEdit;
class ZnYellowButton;

// The modal dialog in which a weather source is added or edited: a name, the
// forecast kind (a province's cities, all cities, the main cities), the day
// and, for a province, the province. It makes no request.
class ZnXWeatherDataSetDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  static constexpr int kHeightWithProvince = 345;
  static constexpr int kHeightWithoutProvince = 310;

  ZnXWeatherDataSetDlg(int type, QString name, QString url, QWidget* parent = nullptr);

  QString getName() const;
  QString getUrl() const;
  void setEditMode(bool edit);
  void fillProvinces();

  ZnLineEdit* nameEdit() const { return name_; }
  ZnComboBox* kindChoice() const { return kind_; }
  ZnComboBox* dayChoice() const { return day_; }
  ZnComboBox* provinceChoice() const { return province_; }
  ZnYellowButton* okButton() const { return ok_; }
  ZnGrayButton* cancelButton() const { return cancel_; }

 public slots:
  void slotAddXData();
  void onForecastTypeChanged(int index);

 private:
  void buildForm();
  void applyStoredLocator(const QString& url);

  QMap<int, QString> kindPaths_;
  QString openingName_;

  ZnLineEdit* name_ = nullptr;
  ZnComboBox* kind_ = nullptr;
  ZnComboBox* day_ = nullptr;
  ZnLabel* provinceLabel_ = nullptr;
  ZnComboBox* province_ = nullptr;
  ZnYellowButton* ok_ = nullptr;
  ZnGrayButton* cancel_ = nullptr;
};
