/*
 * Drives the template dialog by mouse: picks templates in the tree, checks page cards, then adds,
 * imports or deletes. The example folder is emptied and refilled before each test, and tests put
 * further files there before they open the dialog. Settings, resource pool and page manager are
 * shared by the process, so tests set or measure their state first. The last test goes through the
 * main window, from a new project to the layers that end up on its page. Modal dialogs are
 * answered by scripts prepared before the call that opens them.
 */
#include "library/ZnCGListWidgetItem.h"
#include "library/ZnCGTemplateDlg.h"
#include "library/ZnCGTemplateListWidget.h"
#include "library/ZnCGTemplatePage.h"
#include "library/ZnCGTreeWidget.h"
#include "library/testsupport/TemplateFixture.h"

#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "core/ZnProjectFile.h"
#include "dialogs/ZnProSetDlg.h"
#include "testsupport/ModalScript.h"

#include <ZnCG/SourceItem/ZnCGSingleImage.h>
#include <ZnCG/ZnCG.h>
#include <ZnCG/ZnCGGlobalSetting.h>
#include <ZnCG/resource_pool/ResourcePool.h>
#include <ZnGrayButton.h>
#include <ZnLabel.h>
#include <platform/AppDir.h>
#include <platform/testsupport/TestAppDir.h>

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using ZnCG_NS::ResourcePool;

namespace {

// Folder of the user's own templates. Imports land here, and the delete button removes files from
// here but leaves those of other categories.
const QString kUser = QStringLiteral("自定义");

QString exampleDir() {
  return ZnPlatform::AppFilePath(QStringLiteral("example"));
}

// Reads the page names in the order given, so a comparison also checks the order of the pages.
QStringList names(const std::vector<QVariant>& pages) {
  QStringList list;
  for (const QVariant& page : pages)
    list << page.toMap().value("CG_Name").toString();
  return list;
}

// Makes the template's row current, as a click on it does.
bool chooseTemplate(ZnCGTemplateDlg* dialog, const QString& name) {
  ZnCGTreeWidget* tree = dialog->tree();
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    ZnCGListWidgetItem* item = tree->templateOf(*it);
    // Rows that carry no template give null and are passed over. The first row with the name wins,
    // and false means that none has it.
    if (item && item->text() == name) {
      tree->setCurrentItem(*it);
      return true;
    }
  }
  return false;
}

// Needs a template chosen beforehand with more than this many cards, as at() does not check the
// index in release builds. No modifier is sent with the click.
void clickCard(ZnCGTemplateDlg* dialog, int card) {
  QTest::mouseClick(dialog->cards()->cards().at(card), Qt::LeftButton);
}

// A one-page project whose picture layer keeps its media in the file.
bool writeTemplateWithMedia(const QString& path) {
  // The page stays owned here. Saving only borrows the pointer, and the page is gone once the
  // function returns.
  std::unique_ptr<ZnCG> page(ZnCG::createCg(ZnCG_NS::CG_Common_Info{0, 25, QStringLiteral("图")}));
  if (!page)
    return false;
  auto* image = qobject_cast<ZnCGSingleImage*>(page->AddCGItem(ZnCG_NS::CSoureType_Image));
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::magenta);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  // The PNG bytes are handed over with the name, so no m.png has to exist on disk.
  image->SetImage(ZnCG_NS::CGImgInfo{QStringLiteral("m.png"), png, QStringLiteral("PNG")});
  QString error;
  return ZnProjectFile::Save(path, {page.get()}, QSize(64, 36), 25, QStringLiteral("1.0"), error);
}

// Layer types of every open page, bottom first, one text per page.
QStringList layerTypes() {
  // The item list runs from top to bottom, hence the reverse walk. A page "a" with type 2 above
  // type 1 reads "a:1,2".
  QStringList pages;
  for (const CGInfo& info : ZnCGManager::instance()->GetCGInfoList()) {
    QStringList types;
    const QList<ZnCGSubItem*> layers = info.cg->GetItemList();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it)
      types << QString::number((*it)->ItemType());
    pages << info.cg->GetCGName() + ":" + types.join(',');
  }
  return pages;
}

}  // namespace

class tst_ZnCGTemplateDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // QSignalSpy stores signal arguments as QVariant, which needs the vector type known to Qt's
    // meta type system.
    qRegisterMetaType<std::vector<QVariant>>();
    // Once: the engine keeps "zncg.db" open from its first use on.
    ZnTest::PrepareAppDir({QStringLiteral("zncg.db"), QStringLiteral("hlsl"),
                           QStringLiteral("ZnCGImageEngine"), QStringLiteral("qss")});
  }
  void init() {
    // A folder that is not there yet also counts as removed, so the first test passes this too.
    QVERIFY(QDir(exampleDir()).removeRecursively());
    // The setting outlives a test, so it is put back here in case the one before changed it.
    ZnCGGlobalSetting::instance().setCGFileSize(QSize(64, 36));
    QVERIFY(TemplateFixture::WriteCategory(exampleDir(), kUser, {"mine"}));
    QVERIFY(TemplateFixture::Write(exampleDir() + "/新闻/three.zn",
                                   {{"p1", Qt::red}, {"p2", Qt::green}, {"p3", Qt::blue}}));
  }

  void addSendsTheCheckedPagesAndStaysOpen() {
    ZnCGTemplateDlg dialog;
    QSignalSpy added(&dialog, &ZnCGTemplateDlg::addCgTemplate);
    dialog.show();
    // The dialog selects a template by itself some time after it is shown. Waiting for that keeps
    // the late selection from replacing the one made next.
    QTRY_VERIFY(!dialog.currentTemplatePath().isEmpty());
    QVERIFY(chooseTemplate(&dialog, "three"));
    QCOMPARE(dialog.cards()->cards().size(), 3);
    // With no card checked, the button must send nothing.
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QCOMPARE(added.count(), 0);

    clickCard(&dialog, 0);
    // The card area takes Ctrl from its own key events, so the key goes to the area and not to the
    // card. Without it the second click would replace p1 by p3 instead of adding it.
    QTest::keyPress(dialog.cards(), Qt::Key_Control, Qt::ControlModifier);
    clickCard(&dialog, 2);
    QTest::keyRelease(dialog.cards(), Qt::Key_Control, Qt::NoModifier);
    // Two clicks in a row show that adding neither closes the dialog nor clears the checked cards:
    // both signals carry p1 and p3.
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QCOMPARE(added.count(), 2);
    for (const QList<QVariant>& signal : added)
      QCOMPARE(names(signal.at(0).value<std::vector<QVariant>>()), (QStringList{"p1", "p3"}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(names(dialog.cards()->selectedCgs()), (QStringList{"p1", "p3"}));
  }

  void mediaAreInThePoolWhileThePagesAreBuilt() {
    QVERIFY(writeTemplateWithMedia(exampleDir() + "/" + kUser + "/media.zn"));
    // Entries left by earlier tests would blur the count, so the pool is cleaned before the
    // starting value is read.
    ResourcePool::Instance()->CleanResource();
    const int before = ResourcePool::Instance()->EntryCount();
    ZnCGTemplateDlg dialog;
    dialog.show();
    QVERIFY(chooseTemplate(&dialog, "media"));
    clickCard(&dialog, 0);
    // Stays -1 if the signal never comes, which no real count can equal.
    int during = -1;
    // The slot runs directly inside the emission, so it sees the pool while the dialog still keeps
    // the media there. With 0 entries before, it reads 1, and after the click the count is 0
    // again.
    connect(&dialog, &ZnCGTemplateDlg::addCgTemplate, this,
            [&during] { during = ResourcePool::Instance()->EntryCount(); });
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QCOMPARE(during, before + 1);
    // Nobody took the picture: it leaves the pool again.
    QCOMPARE(ResourcePool::Instance()->EntryCount(), before);
  }

  void importAndDeleteUserTemplates() {
    QTemporaryDir outside;
    // Bears the same name as the template from init(), which forces the import to choose another
    // name for its copy.
    const QString file = outside.filePath("mine.zn");
    QVERIFY(TemplateFixture::Write(file, {{"x1", Qt::red}, {"x2", Qt::red}}));
    ZnCGTemplateDlg dialog;
    dialog.show();
    ModalScript script;
    // The file dialog opens inside the click and blocks it, so its answer has to be ready before.
    script.then<QFileDialog>([file](QFileDialog* d) {
      QCOMPARE(d->windowTitle(), QStringLiteral("打开工程文件"));
      QVERIFY(chooseInFileDialog(d, file));
    });
    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    QVERIFY(script.finished());
    const QString copy = exampleDir() + "/" + kUser + "/mine - 副本.zn";
    QVERIFY(QFile::exists(copy));
    QCOMPARE(dialog.currentTemplatePath(), copy);
    // Two cards prove that the imported file is shown, since the older "mine" has one page.
    QCOMPARE(dialog.cards()->cards().size(), 2);

    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QVERIFY(!QFile::exists(copy));
    QVERIFY(chooseTemplate(&dialog, "three"));
    // This template lies outside the user's category, so the same button must leave its file
    // alone.
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QVERIFY(QFile::exists(exampleDir() + "/新闻/three.zn"));
  }

  // The templates that come with the program, into a project as a user adds
  // them: without a page the first becomes a page, the next adds its layers
  // to the page on screen.
  void builtInTemplatesIntoTheProject() {
    // QFile::copy() does not overwrite, so the fixture's files have to go before the shipped ones
    // are copied in.
    QVERIFY(QDir(exampleDir()).removeRecursively());
    const QString shipped = qEnvironmentVariable("ZN_DATA_DIR") + "/example";
    for (const QString& category : QDir(shipped).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QDir().mkpath(exampleDir() + "/" + category);
      for (const QString& file : QDir(shipped + "/" + category).entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "/" + category + "/" + file,
                            exampleDir() + "/" + category + "/" + file));
    }
    auto window = std::make_unique<ZnOnair_Studio>();
    window->show();
    ModalScript project;
    project.then<ZnProSetDlg>([](ZnProSetDlg* d) {
      d->m_uiCGName->setText(QStringLiteral("模板工程"));
      const QList<QPair<QLineEdit*, QString>> fields{
          {d->m_widthEdit, "320"}, {d->m_heightEdit, "180"}, {d->m_fpsEdit, "25"}};
      // Selecting the text first makes the typed digits replace what the field holds instead of
      // adding to it.
      for (const auto& field : fields) {
        field.first->selectAll();
        QTest::keyClicks(field.first, field.second);
      }
      clickLater(d->m_pSure);
    });
    QVERIFY(window->NewProject());
    QVERIFY(project.finished());
    // With no page left, the first template added has to become one.
    ZnCGManager::instance()->removeAll();

    QStringList cardNames;
    ModalScript script;
    script.then<ZnCGTemplateDlg>([&cardNames](ZnCGTemplateDlg* d) {
      // A card must be checked before the add button does anything, so both templates go through
      // choice, card and button. The dialog stays open between them.
      for (const QString& name : {"人名条", "台标时钟"}) {
        QVERIFY(chooseTemplate(d, name));
        QCOMPARE(d->cards()->cards().size(), 1);
        cardNames << d->cards()->cards().first()->name();
        QVERIFY(!d->cards()->cards().first()->pictureLabel()->pixmap()->isNull());
        clickCard(d, 0);
        QTest::mouseClick(d->addButton(), Qt::LeftButton);
      }
      clickLater(d->cancelButton());
    });
    window->slotTemplet();
    QVERIFY(script.finished());
    QCOMPARE(cardNames, (QStringList{"人名条", "台标时钟"}));
    // Two templates were added but there is one entry, named after the first: the second brought
    // layers and no page. The digits are the layer types from the bottom up.
    QCOMPARE(layerTypes(), QStringList{"人名条:1,2,2,1,6"});
    // Their preset animations are no stored effects; what opening them
    // stored can be found, and deleted, by its id.
    for (const QByteArray& content : ZnCGGlobalSetting::instance().GetAllEffectFromDB()) {
      // The database hands effects out as Base64 text around Qt's binary JSON, so both wrappings
      // come off here.
      const QJsonObject effect =
          QJsonDocument::fromBinaryData(QByteArray::fromBase64(content)).object();
      QVERIFY2(!effect.value("id").toString().isEmpty(),
               qPrintable(effect.value("name").toString()));
    }
    for (ZnCGSubItem* layer : ZnCGManager::instance()->GetCurCG()->GetItemList()) {
      // Unlike in the media test, these pictures were taken by a page. Their handles must still
      // lead to a resource after the dialog has closed.
      if (layer->ItemType() == ZnCG_NS::CSoureType_Image)
        QVERIFY(ResourcePool::Instance()->EnsureResource(layer->GetResourceHandle()));
    }
    window.reset();
  }
};

QTEST_MAIN(tst_ZnCGTemplateDlg)
#include "tst_ZnCGTemplateDlg.moc"
