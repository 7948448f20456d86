#pragma once

// The name rules the source dialogs share, checked the same way for each: a
// test's _data takes the rows, the test makes its dialog with the opening
// name and hands it over. A source named "已有" must exist.
#include "IpOutput/testsupport/ZnMsgDlgAnswerer.h"

#include <QDialog>
#include <QtTest>

namespace ZnTest {

// Columns: the opening name, the name typed, the message (none: accepted).
inline void AddSourceNameRows() {
  QTest::addColumn<QString>("opening");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  QTest::newRow("empty") << QString() << QString() << QStringLiteral("请输入数据源名称！");
  QTest::newRow("taken") << QString() << QStringLiteral("已有") << QStringLiteral("名称重复！");
  QTest::newRow("own name") << QStringLiteral("已有") << QStringLiteral("已有") << QString();
}

// Types the row's name into the dialog, presses OK and checks what the user
// is told and whether the dialog was accepted.
template <typename Dialog>
void CheckSourceName(Dialog& dialog) {
  QFETCH(QString, name);
  QFETCH(QString, message);
  ZnMsgDlgAnswerer messages;
  dialog.show();
  dialog.nameEdit()->setText(name);
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  QTRY_COMPARE(messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
  QCOMPARE(dialog.result(), int(message.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
}

}  // namespace ZnTest
