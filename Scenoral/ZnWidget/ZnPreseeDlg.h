#pragma once

#include "dialogs/ZnCGBaseDlg.h"

#include <QSize>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The window in which the simple subtitles tool plays its page: a title bar
// and a black area of the page's size holding the preview widget. Closing
// it, by its button or Escape, tells the tool to stop the preview.
class ZnPreseeDlg : public ZnCGBaseDlg {
  Q_OBJECT

 public:
  static constexpr int kTitleHeight = 38;
  static constexpr int kBorder = 1;

  explicit ZnPreseeDlg(QWidget* parent = nullptr);
  ~ZnPreseeDlg() override;

  void SetPreviewWidget(QWidget* widget);
  // The page's size: the window grows by its border and title bar.
  void SetPreseeSize(QSize size);
  QWidget* GetPreseeWidget() const { return m_pPresee; }

  QWidget* m_pTitleBar = nullptr;
  QPushButton* m_bTitle = nullptr;
  QLabel* label_7 = nullptr;
  QPushButton* m_pClose = nullptr;
  QWidget* m_pPresee = nullptr;
  QVBoxLayout* m_PreseeverticalLayout = nullptr;

 public slots:
  void reject() override;

 signals:
  void signalPreseeClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void setupUi();

  QWidget* preview_ = nullptr;
};
