#include "FetchMessage.h"

#include <QMessageBox>
#include <QPushButton>

const char* const kLoadSourceFailedText = "加载源失败，请确认源是否正确！";

namespace {

std::function<void(const QString&)>& handler() {
  static std::function<void(const QString&)> instance;  // GUI thread only
  return instance;
}

}  // namespace

void ShowFetchMessage(const QString& text) {
  if (handler()) {
    handler()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), text);
  box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
  box.exec();
}

void SetFetchMessageHandler(std::function<void(const QString&)> handler) {
  ::handler() = std::move(handler);
}
