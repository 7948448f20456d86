// A CSV source of 400,000 rows (about 39 MB):
//  1. time and peak memory of the workbook reader (open and used range) and
//     of the fetcher's whole read (reader and table), against a plain line
//     split of the same file (lines, then fields at the commas); each case
//     runs in a fresh process of this program, median of three;
//  2. the GUI thread while the fetcher reads the file, first into an empty
//     table and then again replacing it: the longest gap between the ticks
//     of a 5 ms timer and the repaints of a widget asked to repaint at every
//     tick, against the same read done on the GUI thread;
//  3. the data-source panel adding the file as a source, each way in a fresh
//     process, median of three: the fetcher reads on its own thread, then its
//     completion builds the page on the GUI thread, either as the panel
//     builds it now (a model over the record's rows) or as it was built
//     before (a QStandardItemModel with one item per cell): the time of the
//     page, the longest gap of the GUI-thread timer over the whole add, and
//     the memory;
//  4. the picture store dropping the pictures of the replaced table at a
//     refresh (a text table, one picture of another table stored), against
//     the lookup of every cell it made before.
#include "core/ZnXDataRegistry.h"
#include "ZnWidget/IconDelegate.h"
#include "ZnWidget/ZnCGXDataWidget.h"
#include "core/ZnXDataSourceInfo.h"
#include "http/ZnXDataImageManager.h"
#include "requestData/RequestExcelData.h"
#include "requestData/XDataTableBuild.h"

#include <platform/testsupport/TestAppDir.h>
#include <platform/workbook/WorkbookReader.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 400000;
constexpr int kRuns = 3;
constexpr int kTickMs = 5;
const char* const kCases[] = {"plain", "reader", "fetcher"};
// The panel's page: as built now, and as built before.
const char* const kPageCases[] = {"page-model", "page-items"};

// Rows of eight fields, Chinese and Latin text, about 97 bytes each.
QByteArray csvBytes() {
  static const char* const kCities[] = {"北京市", "上海市", "广州市", "深圳市", "成都市"};
  static const char* const kStates[] = {"已完成", "处理中", "待审核"};
  QByteArray bytes = "序号,姓名,城市,金额,日期,备注,编码,状态\n";
  bytes.reserve(kRows * 100);
  for (int i = 1; i <= kRows; ++i) {
    bytes += QByteArray::number(i) + ",用户" + QByteArray::number(10000 + i % 90000) + "," +
             kCities[i % 5] + "," + QByteArray::number(i % 100000 + 0.25 * (i % 4), 'f', 2) +
             ",2024-" + QByteArray::number(10 + i % 3) + "-" + QByteArray::number(10 + i % 19) +
             ",第" + QByteArray::number(i % 1000) + "条 remark of the text," + "SKU-" +
             QByteArray::number(100000 + i % 900000) + "," + kStates[i % 3] + "\n";
  }
  return bytes;
}

// Resident and peak resident memory of this process, in MB.
double statusMb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key))
      return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024;
  }
  return -1;
}

// The peak resident memory starts again from the current.
void restartPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly))
    clear.write("5");
}

// One case in this process: prints its time and the peak memory it added.
int runCase(const QString& name, const QString& path) {
  const double baseMb = statusMb("VmRSS:");
  restartPeak();
  QElapsedTimer timer;
  timer.start();
  qint64 cells = 0;
  if (name == QLatin1String("plain")) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return 1;
    const QString text = QString::fromUtf8(file.readAll());
    QVector<QStringList> rows;
    for (const QStringRef& line : text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      rows.append(line.toString().split(QLatin1Char(',')));
      cells += rows.last().size();
    }
  } else {
    QString error;
    const auto reader = ZnPlatform::WorkbookReader::open(path, &error);
    ZnPlatform::SheetCells sheet;
    if (!reader || !reader->usedRange(QFileInfo(path).completeBaseName(), &sheet, &error)) {
      std::fprintf(stderr, "read failed: %s\n", qPrintable(error));
      return 1;
    }
    for (const auto& row : sheet)
      cells += row.size();
    if (name == QLatin1String("fetcher")) {
      XDataTableBuild table;
      RequestExcelData::toTable(std::move(sheet), &table);
      cells = qint64(table.rows().size() + 1) * table.columnCount();
    }
  }
  std::printf("%.1f %.1f %.1f %lld\n", timer.nsecsElapsed() / 1e6, statusMb("VmHWM:") - baseMb,
              baseMb, cells);
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// A widget that counts its repaints.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), paints % 2 ? Qt::black : Qt::white);
    ++paints;
  }
};

struct GuiFigures {
  double totalMs = 0;
  double longestGapMs = 0;
  int ticks = 0;
  int paints = 0;
};

// Runs work on the GUI thread's event loop while the timer ticks and the
// widget is asked to repaint; work calls finished() when it is done.
template <typename Work>
GuiFigures watchGui(PaintCounter* widget, Work work) {
  GuiFigures figures;
  QElapsedTimer clock;
  qint64 lastTickNs = 0;
  QTimer ticker;
  ticker.setInterval(kTickMs);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    figures.longestGapMs = std::max(figures.longestGapMs, (now - lastTickNs) / 1e6);
    lastTickNs = now;
    ++figures.ticks;
    widget->update();
  });
  bool done = false;
  const int paintsBefore = widget->paints;
  clock.start();
  ticker.start();
  work([&] { done = true; });
  while (!done)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  figures.totalMs = clock.nsecsElapsed() / 1e6;
  // Two more ticks, so that a gap the completion made is counted.
  const int ticksAtDone = figures.ticks;
  while (figures.ticks < ticksAtDone + 2)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ticker.stop();
  figures.paints = widget->paints - paintsBefore;
  return figures;
}

void printGui(const char* what, const GuiFigures& f) {
  std::printf("%s: %.0f ms, longest gap between %d ms ticks %.1f ms, %d ticks, %d repaints\n", what,
              f.totalMs, kTickMs, f.longestGapMs, f.ticks, f.paints);
}

// The source "大表" of the file in the store; a null uid when refused.
QUuid addFileSource(const QString& locator) {
  STRU_XDATA_WIDGET_INFO* record = ZnXDataRegistry::instance()->AddXDataTable(
      QStringLiteral("大表"), locator, XDataCsv, QString(), QString());
  return record ? record->uid : QUuid();
}

// The page as the panel built it before: a QStandardItemModel with one item
// per cell, filled when the fetch completed.
void buildItemPage(ZnCGXDataWidget* panel, const STRU_XDATA_WIDGET_INFO* source) {
  auto* view = new QTableView(panel->m_uiStackedXDataTable);
  view->setAlternatingRowColors(true);
  view->setItemDelegate(new IconDelegate(source->uid, view));
  auto* model = new QStandardItemModel(view);
  const int columns = source->columns.size();
  model->setColumnCount(columns);
  for (int c = 0; c < columns; ++c)
    model->setHorizontalHeaderItem(c, new QStandardItem(source->columns.at(c).title));
  model->setRowCount(source->rows.size());
  for (int r = 0; r < source->rows.size(); ++r) {
    const QMap<int, QString>& row = source->rows.at(r);
    for (auto cell = row.constBegin(); cell != row.constEnd(); ++cell) {
      if (cell.key() < 0 || cell.key() >= columns)
        continue;
      const bool picture = source->columns.at(cell.key()).type == 1;
      model->setItem(r, cell.key(),
                     new QStandardItem(picture ? QString()
                                               : cell.value().left(ZnCGXDataWidget::kCellTextChars)));
    }
  }
  view->setModel(model);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  panel->m_uiStackedXDataTable->addWidget(view);
  panel->m_uiStackedXDataTable->setCurrentWidget(view);
}

// The panel adding the file as a source, in this process: prints the time
// of the page, the longest GUI-thread gap of the whole add, the peak memory
// the add took over the start, and the resident memory over the start once
// the table was read and once the page was shown (MB).
int runPageCase(const QString& name, const QString& path, int argc, char** argv) {
  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  ZnCGXDataWidget panel;
  panel.show();
  PaintCounter widget;
  widget.resize(200, 100);
  widget.show();
  QCoreApplication::processEvents();
  const QString locator = path + QStringLiteral("?bench");
  const QUuid uid = addFileSource(locator);
  if (uid.isNull())
    return 1;
  RequestExcelData fetcher;
  const double baseMb = statusMb("VmRSS:");
  restartPeak();
  double pageMs = -1;
  double readMb = -1;
  const bool items = name == QLatin1String("page-items");
  // As the panel fetches a source: its completion builds the page.
  const GuiFigures add = watchGui(&widget, [&](std::function<void()> finished) {
    fetcher.request(locator, uid, [&, finished](STRU_XDATA_WIDGET_INFO* done, bool ok) {
      if (ok && done && done->rows.size() == kRows) {
        readMb = statusMb("VmRSS:") - baseMb;
        QElapsedTimer timer;
        timer.start();
        if (items)
          buildItemPage(&panel, done);
        else
          panel.onRequestFinished(done, true);
        pageMs = timer.nsecsElapsed() / 1e6;
      }
      finished();
    });
  });
  if (pageMs < 0)
    return 1;
  std::printf("%.1f %.1f %.1f %.1f %.1f\n", pageMs, add.longestGapMs,
              statusMb("VmHWM:") - baseMb, readMb, statusMb("VmRSS:") - baseMb);
  return 0;
}

// Runs a case in fresh processes of this program, kRuns times; the medians
// of the figures it prints, in order.
QVector<double> medianOfRuns(const char* name, const QString& path) {
  QVector<std::vector<double>> figures;
  for (int run = 0; run < kRuns; ++run) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), QString::fromLatin1(name), path});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
      std::fprintf(stderr, "case %s failed: %s\n", name, child.readAllStandardError().data());
      return {};
    }
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    figures.resize(values.size());
    for (int i = 0; i < values.size(); ++i)
      figures[i].push_back(values.at(i).toDouble());
  }
  QVector<double> medians;
  for (const auto& values : qAsConst(figures))
    medians << median(values);
  return medians;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && qstrcmp(argv[1], "--case") == 0) {
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    if (name.startsWith(QLatin1String("page")))
      return runPageCase(name, path, argc, argv);
    return runCase(name, path);
  }

  QApplication app(argc, argv);
  ZnTest::PrepareAppDir();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.csv"));
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(csvBytes()) < 0)
      return 1;
  }
  std::printf("file: %d rows, %.1f MB\n", kRows, QFileInfo(path).size() / 1e6);

  // 1. Each case alone in a fresh process.
  for (const char* name : kCases) {
    const QVector<double> m = medianOfRuns(name, path);
    if (m.size() < 4)
      return 1;
    std::printf("%-8s median %.0f ms, peak added %.0f MB (base %.0f MB, %.0f cells)\n", name, m[0],
                m[1], m[2], m[3]);
  }

  // 2. The GUI thread during the fetcher's read, and during the same read
  //    done on the GUI thread.
  PaintCounter widget;
  widget.resize(200, 100);
  widget.show();
  QCoreApplication::processEvents();
  ZnXDataRegistry* store = ZnXDataRegistry::instance();
  const QString locator = path + QStringLiteral("?bench");
  const QUuid uid = addFileSource(locator);
  if (uid.isNull())
    return 1;
  RequestExcelData fetcher;
  for (const char* what :
       {"fetcher, first read on its own thread", "fetcher, refresh replacing the table"}) {
    bool ok = false;
    const GuiFigures fetch = watchGui(&widget, [&](std::function<void()> finished) {
      fetcher.request(locator, uid, [&ok, finished](STRU_XDATA_WIDGET_INFO*, bool good) {
        ok = good;
        finished();
      });
    });
    if (!ok || store->GetXDataTable(uid)->rows.size() != kRows)
      return 1;
    printGui(what, fetch);
  }
  const GuiFigures onGui = watchGui(&widget, [&](std::function<void()> finished) {
    QTimer::singleShot(0, [&, finished] {
      QString error;
      ZnPlatform::SheetCells sheet;
      const auto reader = ZnPlatform::WorkbookReader::open(path, &error);
      if (reader && reader->usedRange(QStringLiteral("bench"), &sheet, &error)) {
        XDataTableBuild table;
        RequestExcelData::toTable(std::move(sheet), &table);
        table.commit(store->GetXDataTable(uid), nullptr);
      }
      finished();
    });
  });
  printGui("same read on the GUI thread", onGui);

  // 3. The panel's page, each way in fresh processes.
  for (const char* name : kPageCases) {
    const QVector<double> m = medianOfRuns(name, path);
    if (m.size() < 5)
      return 1;
    std::printf(
        "%-10s median: page built in %.0f ms, longest GUI gap of the add %.0f ms, peak added "
        "%.0f MB, resident added after the read %.0f MB, after the page %.0f MB\n",
        name, m[0], m[1], m[2], m[3], m[4]);
  }

  // 4. Dropping the pictures of the replaced table, with one picture of
  //    another table stored.
  ZnXDataImageManager* images = ZnXDataImageManager::instance();
  const QString kept = images->addImage(QStringLiteral("其他"), QStringLiteral("图"),
                                        QPixmap(QSize(4, 4)), QSize(30, 30));
  const STRU_XDATA_WIDGET_INFO* table = store->GetXDataTable(uid);
  std::vector<double> nowMs;
  std::vector<double> beforeMs;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer timer;
    timer.start();
    images->removeTableImages(table->Name);
    nowMs.push_back(timer.nsecsElapsed() / 1e6);
    // As it was: every cell of the table looked up in the store.
    QMap<QString, ZnCG_NS::ImageInfo> stored{{kept, ZnCG_NS::ImageInfo()}};
    timer.restart();
    for (const auto& row : table->rows) {
      for (const QString& cell : row)
        stored.remove(cell);
    }
    beforeMs.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::printf("pictures of the replaced table dropped: %.2f ms (every cell looked up: %.0f ms)\n",
              median(nowMs), median(beforeMs));
  return 0;
}
