/*
 * Strips a dialog of its system frame and hands dragging and resizing to a ZnFramelessHelper. The
 * window flags are set before activate() because the helper's record saves the flags it finds.
 */
#include "ZnCGBaseDlg.h"

#include "ZnFramelessHelper.h"
#include "core/ZnEditorResources.h"

#include <QGuiApplication>
#include <QScreen>

ZnCGBaseDlg::ZnCGBaseDlg(QWidget* parent, int mode) : QDialog(parent), mode_(mode) {
  EnsureEditorResources();
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
  helper_ = new ZnFramelessHelper(this);
  helper_->activate(this);
}

ZnCGBaseDlg::~ZnCGBaseDlg() {
  // Runs while the dialog is still a QWidget the record can restore; the deleted helper also
  // leaves the dialog's child list.
  delete helper_;
  helper_ = nullptr;
}

void ZnCGBaseDlg::setTitleBar(QWidget* bar) {
  titleBar_ = bar;
  // QRect edges are inclusive: top 0 and bottom 29 give 30.
  if (bar)
    ZnFramelessHelper::setTitleHeight(bar->geometry().bottom() - bar->geometry().top() + 1);
}

void ZnCGBaseDlg::setFramelessMode(int mode) {
  mode_ = mode;
  switch (mode) {
    case 1:
      helper_->setMovable(true);
      helper_->setRubberBandOnMove(true);
      break;
    case 2:
      helper_->setMovable(true);
      helper_->setResizable(true);
      helper_->setRubberBandOnMove(true);
      helper_->setRubberBandOnResize(true);
      break;
    default:
      helper_->setMovable(false);
      helper_->setResizable(false);
      helper_->setRubberBandOnMove(false);
      helper_->setRubberBandOnResize(false);
      break;
  }
}

void ZnCGBaseDlg::resizeWithinScreen(const QSize& wanted) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  resize(screen ? wanted.boundedTo(screen->availableGeometry().size()) : wanted);
}
