#include "FetchMessage.h"

#include "dialogs/ZnMsgDlg.h"

const char* const kLoadSourceFailedText = "加载源失败，请确认源是否正确！";

void ShowFetchMessage(const QString& text) {
  ZnMsgDlg box(text, 0);
  box.exec();
}
