#include "ZnCGUi.h"

#include <QWidget>

ZnCGUi::ZnCGUi(QWidget* storyboardParent) : QObject(nullptr) {
  storyboard_ = new QWidget(storyboardParent);
  storyboard_->setObjectName(QStringLiteral("Storyboard"));
}

ZnCGUi::~ZnCGUi() {
  clearCG();
  delete storyboard_;
}

void ZnCGUi::setCG(ZnCG* page) {
  clearCG();
  page_ = page;
}

void ZnCGUi::clearCG() {
  page_ = nullptr;
}
