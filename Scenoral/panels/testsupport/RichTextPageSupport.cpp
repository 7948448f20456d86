/*
 * Helpers for checking a rich text page and its rendered image. One part builds script text and
 * runs it in a web page, turning the asynchronous answer into a return value. The other compares
 * images by ink, meaning pixels that differ from a given ground colour by more than a fixed
 * tolerance.
 */
#include "RichTextPageSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QtTest>

namespace ZnTest {

QVariant EvaluateInPage(QWebEnginePage* page, const QString& script) {
  QVariant answer;
  bool done = false;
  page->runJavaScript(script, [&](const QVariant& value) {
    answer = value;
    done = true;
  });
  // On failure the macro executes a plain return, which is not allowed in a function returning
  // QVariant, hence the lambda around it. After 15 seconds without an answer, the result is an
  // invalid QVariant.
  [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 15000); }();
  return answer;
}

// Offsets count characters across all text nodes of the editor. With nodes abc and def, 2 to 5
// starts at offset 2 of the first and ends at offset 2 of the second, selecting cde.
QString SelectTextScript(int from, int to) {
  return QStringLiteral(
             "(function (a, b) {"
             "  var ed = document.getElementById('editor');"
             "  var w = document.createTreeWalker(ed, NodeFilter.SHOW_TEXT, null, false);"
             "  var r = document.createRange(), at = 0, n, last = null, started = false;"
             "  r.setStart(ed, 0); r.setEnd(ed, 0);"
             "  while ((n = w.nextNode())) {"
             "    last = n;"
             "    if (!started && a <= at + n.length) { r.setStart(n, a - at); started = true; }"
             "    if (b <= at + n.length) { r.setEnd(n, b - at); break; }"
             "    at += n.length;"
             "  }"
             "  ed.focus();"
             "  var s = getSelection(); s.removeAllRanges(); s.addRange(r);"
             "  return r.toString();"
             "})(%1, %2)")
      .arg(from)
      .arg(to);
}

QString ScriptString(const QString& text) {
  // A JSON document needs an array or object at the top, so the text is wrapped in an array and
  // the two brackets are cut off, leaving a quoted, escaped literal.
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

namespace {

// One channel, alpha included, is enough; a difference equal to the tolerance does not count.
bool differs(QRgb a, QRgb b, int tolerance) {
  return qAbs(qRed(a) - qRed(b)) > tolerance || qAbs(qGreen(a) - qGreen(b)) > tolerance ||
         qAbs(qBlue(a) - qBlue(b)) > tolerance || qAbs(qAlpha(a) - qAlpha(b)) > tolerance;
}

constexpr int kInkTolerance = 40;

}  // namespace

QRect InkBounds(const QImage& image, QRgb ground) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (differs(image.pixel(x, y), ground, kInkTolerance))
        bounds |= QRect(x, y, 1, 1);
  return bounds;
}

QList<QPair<int, int>> InkBands(const QImage& image, QRgb ground) {
  QList<QPair<int, int>> bands;
  int start = -1;
  // The extra pass at y == height reads no pixels and closes a band that touches the bottom edge.
  for (int y = 0; y <= image.height(); ++y) {
    bool ink = false;
    for (int x = 0; y < image.height() && x < image.width() && !ink; ++x)
      ink = differs(image.pixel(x, y), ground, kInkTolerance);
    if (ink && start < 0)
      start = y;
    if (!ink && start >= 0) {
      bands.append({start, y - 1});
      start = -1;
    }
  }
  return bands;
}

double DifferingShare(const QImage& a, const QImage& b, int tolerance) {
  if (a.size() != b.size() || a.isNull())
    return 1.0;
  qint64 differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differing += differs(a.pixel(x, y), b.pixel(x, y), tolerance) ? 1 : 0;
  return double(differing) / (double(a.width()) * a.height());
}

namespace {

QVector<bool> inkMask(const QImage& image, QRgb ground) {
  QVector<bool> mask(image.width() * image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      mask[y * image.width() + x] = differs(image.pixel(x, y), ground, kInkTolerance);
  return mask;
}

bool inkNear(const QVector<bool>& mask, int width, int height, int x, int y, int radius) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < width && ny < height && mask[ny * width + nx])
        return true;
    }
  return false;
}

}  // namespace

// Counts ink of both images, and as lonely the ink with none of the other's within radius. With 10
// ink pixels each and 3 lonely in total, the result is 3 / 20 = 0.15.
double InkMismatch(const QImage& a, const QImage& b, QRgb ground, int radius) {
  if (a.size() != b.size() || a.isNull())
    return 1.0;
  const int w = a.width(), h = a.height();
  const QVector<bool> ma = inkMask(a, ground), mb = inkMask(b, ground);
  qint64 ink = 0, lonely = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      if (ma[i]) {
        ++ink;
        lonely += inkNear(mb, w, h, x, y, radius) ? 0 : 1;
      }
      if (mb[i]) {
        ++ink;
        lonely += inkNear(ma, w, h, x, y, radius) ? 0 : 1;
      }
    }
  return ink ? double(lonely) / double(ink) : 0.0;
}

}  // namespace ZnTest
