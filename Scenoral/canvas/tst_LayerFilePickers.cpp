/*
 * Runs the file pickers with their dialogs answered by a ModalScript and checks the descriptors
 * they return. The answers are queued before the picker is called, in the order in which the
 * dialogs are expected, since the test function itself waits inside the call. A descriptor of type
 * 0 stands for nothing chosen. Where it matters which dialogs came up, seen() is compared as well.
 */
#include "LayerFilePickers.h"
#include "core/ZnCGEditGlobalSetting.h"
#include "dialogs/ZnMsgDlg.h"
#include "testsupport/CanvasFixture.h"
#include "testsupport/ModalScript.h"

#include <platform/testsupport/TestAppDir.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Types the names into the dialog's file field, as a user would, and
// accepts.
std::function<void(QFileDialog*)> choose(const QString& folder, const QStringList& names) {
  // Captured by value: the function runs later, inside the dialog, when the arguments of choose()
  // may be gone.
  return [folder, names](QFileDialog* dialog) {
    dialog->setDirectory(folder);
    QStringList quoted;
    // Several names go into the field quoted and separated by spaces, as in "a.png" "b.png"; a
    // single one goes in bare.
    for (const QString& name : names)
      quoted << QLatin1Char('"') + name + QLatin1Char('"');
    // This is the object name of the line edit in Qt's own file dialog. A native dialog has no
    // such child.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    field->setText(names.size() == 1 ? names.first() : quoted.join(QLatin1Char(' ')));
    QTest::keyClick(field, Qt::Key_Return);
  };
}

}  // namespace

class tst_LayerFilePickers : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void sequenceOfThree();
  void sequenceOfOneSaysWhy();
  void cancelledGivesNothing();
  void singleFilePickers();

 private:
  QTemporaryDir dir_;
};

void tst_LayerFilePickers::initTestCase() {
  ZnTest::PrepareAppDir();
  // The sequence picker is expected to take its frame rate from this setting.
  ZnCGEditGlobalSetting::instance()->SetCGFps(25);
  // All four hold PNG data, anim.gif included; the pickers are tested on names, not on contents.
  for (const char* name : {"a.png", "b.png", "c.png", "anim.gif"})
    QVERIFY(CanvasFixture::WritePng(dir_.filePath(QLatin1String(name)), QSize(4, 4), 0xFF00FF00));
  // Left empty, as it only has to exist.
  QFile movie(dir_.filePath(QStringLiteral("clip.mp4")));
  QVERIFY(movie.open(QIODevice::WriteOnly));
}

void tst_LayerFilePickers::sequenceOfThree() {
  ModalScript script;
  script.then<QFileDialog>(choose(dir_.path(), {"a.png", "b.png", "c.png"}));
  const LayerDescriptor d = ChooseImageSeriseLayer(nullptr);
  QCOMPARE(d.type, 3);
  QCOMPARE(d.frameRate, 25.0);
  QStringList names;
  for (const ZnCG_NS::CGImgInfo& entry : d.imageFiles) {
    // Just the file names are compared; their order has to be the order of choosing.
    names << QFileInfo(entry.name).fileName();
    // The picker passes on paths and leaves reading the files to later code.
    QVERIFY(entry.bytes.isEmpty() && entry.format.isEmpty());
  }
  QCOMPARE(names, (QStringList{"a.png", "b.png", "c.png"}));
}

void tst_LayerFilePickers::sequenceOfOneSaysWhy() {
  ModalScript script;
  // The file dialog accepts the single file; the refusal follows in a second dialog, which needs
  // an answer of its own.
  script.then<QFileDialog>(choose(dir_.path(), {"a.png"})).then<ZnMsgDlg>([](ZnMsgDlg* d) {
    clickLater(d->m_pYes);
  });
  QCOMPARE(ChooseImageSeriseLayer(nullptr).type, 0);
  QCOMPARE(script.seen(),
           (QStringList{"QFileDialog", QStringLiteral("ZnMsgDlg: 添加序列图片不能少于两张图片!")}));
}

void tst_LayerFilePickers::cancelledGivesNothing() {
  ModalScript script;
  // One rejection for each picker. Exactly two dialogs in seen() also shows that no message
  // follows a cancel.
  script.then<QFileDialog>([](QFileDialog* d) { d->reject(); })
      .then<QFileDialog>([](QFileDialog* d) { d->reject(); });
  QCOMPARE(ChooseImageSeriseLayer(nullptr).type, 0);
  QCOMPARE(ChooseMovieLayer(nullptr).type, 0);
  QCOMPARE(script.seen(), (QStringList{"QFileDialog", "QFileDialog"}));
}

void tst_LayerFilePickers::singleFilePickers() {
  ModalScript script;
  QStringList filters;
  auto pick = [&](const QString& name) {
    // The filters are collected by reference, the name is copied because the argument of pick() is
    // gone when the dialog opens.
    return [&, name](QFileDialog* d) {
      filters << d->nameFilters().join(QLatin1Char('|'));
      choose(dir_.path(), {name})(d);
    };
  };
  // The order has to match the three calls below: GIF, picture, movie. The same order gives the
  // indices into filters.
  script.then<QFileDialog>(pick(QStringLiteral("anim.gif")))
      .then<QFileDialog>(pick(QStringLiteral("a.png")))
      .then<QFileDialog>(pick(QStringLiteral("clip.mp4")));
  const LayerDescriptor gif = ChooseGifLayer(nullptr);
  const LayerDescriptor picture = ChooseImageLayer(nullptr);
  const LayerDescriptor movie = ChooseMovieLayer(nullptr);
  QCOMPARE(gif.type, 7);
  // A GIF starts at a rate of 10, not at the 25 of the setting; a picture keeps the default of 0.
  QCOMPARE(gif.frameRate, 10.0);
  QCOMPARE(gif.imageFiles.first().name, dir_.filePath(QStringLiteral("anim.gif")));
  QCOMPARE(picture.type, 1);
  QCOMPARE(picture.frameRate, 0.0);
  QCOMPARE(movie.type, 9);
  QCOMPARE(movie.movieFile, dir_.filePath(QStringLiteral("clip.mp4")));
  QCOMPARE(filters.at(1), QStringLiteral("图片文件(*.png *.jpg *.bmp)"));
  QVERIFY(filters.at(2).contains(QStringLiteral("*.mxf *.dat)")));
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tst_LayerFilePickers test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_LayerFilePickers.moc"
