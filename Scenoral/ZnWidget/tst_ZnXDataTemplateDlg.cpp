/*
 * Plants data sources through ZnTest, lets the template dialog look for comment fields in them,
 * clicks OK and compares the titles it found. runDialog() builds its own dialog, so a source and
 * its columns have to be in place before it is called. init() empties the source list before a
 * test or data row, which keeps one row's sources out of the next.
 */
#include "core/ZnCGEditGlobalSetting.h"
#include "ZnWidget/ZnXDataTemplateDlg.h"
#include "testsupport/XDataTestSupport.h"

#include <platform/testsupport/TestAppDir.h>

#include <ZnComboBox.h>
#include <ZnYellowButton.h>

#include <QTemporaryDir>
#include <QtTest>

namespace {

void setColumns(STRU_XDATA_WIDGET_INFO* source,
                const QList<QPair<QString, QString>>& keysAndTitles) {
  source->columns.clear();
  for (const auto& column : keysAndTitles) {
    STRU_XDATA_COLUMN_INFO info;
    info.key = column.first;
    info.title = column.second;
    source->columns.append(info);
  }
}

// Gives the field titles after a click on OK. A dialog that was not accepted yields the single
// entry "not accepted", which matches no expected list, so the comparison fails with a readable
// reason. A null name leaves the choice as the dialog set it up.
QStringList runDialog(const QString& chosen, QStringList* allTitles = nullptr) {
  ZnXDataTemplateDlg dialog;
  dialog.show();
  if (!chosen.isNull())
    dialog.sourceChoice()->setCurrentText(chosen);
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  if (dialog.result() != QDialog::Accepted)
    return {QStringLiteral("not accepted")};
  if (allTitles)
    *allTitles = dialog.getColumnTitles();
  return dialog.getFieldTitles();
}

}  // namespace

class tst_ZnXDataTemplateDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Locators of comment sources are stored protected under a key of its own.
    QVERIFY(keys_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(keys_.path()));
    ZnTest::PrepareAppDir();
    QVERIFY(ZnCGEditGlobalSetting::instance());
  }

  void init() { ZnTest::RemoveAllSources(); }

  void withoutCommentSourcesNothingIsFound() {
    ZnTest::AddSource(QStringLiteral("表"), QStringLiteral("表"), XDataBlank);
    ZnXDataTemplateDlg dialog;
    QCOMPARE(dialog.sourceChoice()->count(), 0);
    QStringList all;
    QCOMPARE(runDialog(QString(), &all), QStringList());
    QCOMPARE(all, QStringList());
  }

  // Fields are found by column key, in field order, whatever the column
  // order; the kind of fields follows the listed source's type.
  void fieldsOfTheChosenSource_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("fields");
    // The expected order is not the column order: the source has 评论, 用户名, 头像, 时间, and the fields
    // come out as 头像, 用户名, 评论. 时间 belongs to no field.
    QTest::newRow("live comments") << 5 << "直播" << QStringList{"头像", "用户名", "评论"};
    QTest::newRow("microblog") << 4 << "直播" << QStringList{"头像", "昵称", "内容"};
    // No planted source has this name; the dialog is still accepted and finds nothing.
    QTest::newRow("name typed by hand") << 5 << "别的" << QStringList();
  }
  void fieldsOfTheChosenSource() {
    QFETCH(int, type);
    QFETCH(QString, chosen);
    QFETCH(QStringList, fields);
    STRU_XDATA_WIDGET_INFO* source =
        ZnTest::AddSource(QStringLiteral("直播"), QStringLiteral("u"), type);
    if (type == 5) {
      setColumns(source, {{"msg", "评论"},
                          {"userName", "用户名"},
                          {"userLogo", "头像"},
                          {"createTimeStr", "时间"}});
    } else {
      setColumns(source,
                 {{"text", "内容"}, {"user_profile_image_url", "头像"}, {"user_name", "昵称"}});
    }
    QStringList all;
    QCOMPARE(runDialog(chosen, &all), fields);
    // The full list also holds columns without a field: four titles against three fields in the
    // live comments row.
    if (!fields.isEmpty())
      QCOMPARE(all.size(), source->columns.size());
  }

  void sourceNotFetchedYetHasNoFields() {
    ZnTest::AddSource(QStringLiteral("微博"), QStringLiteral("u"), XDataWeibo);
    QCOMPARE(runDialog(QStringLiteral("微博")), QStringList());
  }

 private:
  QTemporaryDir keys_;
};

QTEST_MAIN(tst_ZnXDataTemplateDlg)
#include "tst_ZnXDataTemplateDlg.moc"
