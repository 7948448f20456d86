// Pictures of the editor at work: opens a project made from a built-in
// template in the editor's main window, selects a layer of each kind in
// turn, opens the editor's dialogs (also with the rows they make at run time
// and their menus open), and writes what the screen shows as PNG files.
// usage: ZnScreenshots <output folder>   (run by scripts/screenshots.sh)
#include "core/ZnCGManager.h"
#include "ZnOnair_Studio.h"
#include "ZnOnair_StudioUi.h"
#include "canvas/ZnCGShowWidget.h"
#include "canvas/testsupport/CanvasFixture.h"
#include "testsupport/EditorTour.h"

#include <ZnCG/SourceItem/ZnCGSubItem.h>
#include <ZnCG/ZnCG.h>
#include <platform/AppDir.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTabWidget>

#include <cstdio>
#include <memory>

namespace {

// Long enough for the compositor to draw the canvas and for pictures of
// the panels to load.
constexpr int kSettleMs = 1200;

void settle(int ms = kSettleMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// What the screen shows where the window is: the canvas is drawn by the
// compositor, outside Qt's own painting.
bool shoot(const QWidget* window, const QString& file) {
  const QRect frame = window->frameGeometry();
  const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
      0, frame.x(), frame.y(), frame.width(), frame.height());
  const bool saved = picture.save(file, "PNG");
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
  return saved;
}

QString fileName(int number, const QString& name) {
  QString plain = name;
  plain.replace(QLatin1Char(' '), QLatin1Char('-'));
  return QStringLiteral("%1-%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(plain);
}

// The template the pictures show: the name strip, else the first there is.
QString builtInTemplate() {
  const QString library = ZnPlatform::AppFilePath(QStringLiteral("example"));
  const QString preferred = library + QStringLiteral("/字幕条/人名条.zn");
  if (QFile::exists(preferred))
    return preferred;
  QDirIterator it(library, {QStringLiteral("*.zn")}, QDir::Files, QDirIterator::Subdirectories);
  return it.hasNext() ? it.next() : QString();
}

ZnCGSubItem* layerOfType(ZnCG* page, ZnCG_NS::CSoureType type) {
  for (ZnCGSubItem* layer : page->GetItemList())
    if (layer->ItemType() == type)
      return layer;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path()))
    return 1;
  const QString sample = builtInTemplate();
  if (sample.isEmpty()) {
    std::fprintf(stderr, "no built-in template in %s\n",
                 qPrintable(ZnPlatform::AppFilePath(QStringLiteral("example"))));
    return 1;
  }

  // A project of its own, named as an operator would name it, beside the
  // pictures: the built-in template stays as it is.
  const QString project = out.filePath(QStringLiteral("晚间新闻.zn"));
  QFile::remove(project);
  if (!QFile::copy(sample, project)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(project));
    return 1;
  }
  auto window = std::make_unique<ZnOnair_Studio>();
  window->move(0, 0);
  window->resize(1920, 1080);
  window->show();
  if (!window->OpenCGFile(project))
    return 1;
  ZnCG* page = ZnCGManager::instance()->GetCurCG();
  if (!page)
    return 1;
  // The whole page in view, its texts drawn by the web text engine.
  window->canvas()->setRatio(0.5);
  settle(6000);

  int number = 1;
  int failures = 0;
  // Kinds the template lacks are added beside its own layers, one a row
  // along the top of the page.
  int added = 0;
  for (const EditorTour::LayerKind& kind : EditorTour::LayerKinds()) {
    ZnCGSubItem* layer = layerOfType(page, kind.type);
    if (!layer) {
      layer = CanvasFixture::AddLayer(page, kind.type,
                                      QRectF(60 + 300 * (added % 6), 60 + 180 * (added / 6), 260, 140));
      layer->SetLayerName(QString::fromUtf8(kind.label));
      ++added;
    }
    CanvasFixture::Select(page, {layer});
    settle();
    failures += !shoot(window.get(), out.filePath(fileName(number++, QStringLiteral("main ") + kind.name)));
  }
  QTabWidget* tabs = window->form().m_uiTabWidget;
  tabs->setCurrentIndex(1);
  settle();
  failures += !shoot(window.get(), out.filePath(fileName(number++, QStringLiteral("main animations"))));
  tabs->setCurrentIndex(0);
  window->resize(1366, 768);
  settle();
  failures += !shoot(window.get(), out.filePath(fileName(number++, QStringLiteral("main 1366x768"))));
  window->resize(1920, 1080);

  for (const EditorTour::Dialog& tour : EditorTour::Dialogs()) {
    QWidget* made = tour.make(window.get(), page);
    std::unique_ptr<QWidget> owned(tour.ownedByWindow ? nullptr : made);
    made->move(40, 40);
    made->show();
    made->raise();
    settle();
    failures += !shoot(made, out.filePath(fileName(number++, QString::fromLatin1(tour.name))));
    if (tour.fill) {
      failures += !tour.fill(made);
      settle();
      failures += !shoot(made, out.filePath(fileName(number++, QString::fromLatin1(tour.name) +
                                                                   QStringLiteral(" filled"))));
    }
    made->hide();
  }
  ZnCGManager::instance()->removeAll();
  window.reset();
  return failures == 0 ? 0 : 1;
}
