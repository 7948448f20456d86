/*
 * Defines the failure texts as UTF-8 bytes, decoded with fromUtf8 before their placeholders are
 * filled, and shows a finished text in a blocking box.
 */
#include "FetchMessage.h"

#include "dialogs/ZnMsgDlg.h"

const char* const kLoadSourceFailedText = "加载源失败，请确认源是否正确！";
const char* const kWorkbookUnreadableText = "无法打开文件“%1”，请确认文件存在并且可以读取！";
const char* const kNotAWorkbookText =
    "文件“%1”不是可以读取的工作簿（格式不符、已损坏或过大），请确认源是否正确！";
const char* const kSheetMissingText = "工作簿“%1”中没有工作表“%2”，请确认源是否正确！";
const char* const kSheetUnreadableText =
    "工作簿“%2”的工作表“%1”无法读取（已损坏或过大），请确认源是否正确！";

void ShowFetchMessage(const QString& text) {
  ZnMsgDlg box(text, 0);
  box.exec();
}
