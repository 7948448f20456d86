#pragma once

// A text page for the data layer's tests: records every page call, answers
// row pictures from a list the test gives (later, on the GUI thread, as the
// real page does), and can hold answers back to release them later.

#include "SourceItem/ZnCGImageGenerator.h"
#include "SourceItem/ZnWebEngineView.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace ZnCGTest {

inline QImage solid(const QSize& size, QColor colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

inline QString pngDataUrl(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The arguments of one page call "name(a,b,...)": quoted script strings
// unescaped, other arguments as written.
inline QStringList scriptArgs(const QString& script) {
  QStringList out;
  int i = script.indexOf(QLatin1Char('(')) + 1;
  const int end = script.lastIndexOf(QLatin1Char(')'));
  QString current;
  bool quoted = false;
  for (; i < end; ++i) {
    const QChar c = script.at(i);
    if (quoted && c == QLatin1Char('\\') && i + 1 < end) {
      const QChar e = script.at(++i);
      if (e == QLatin1Char('n')) {
        current += QLatin1Char('\n');
      } else if (e == QLatin1Char('r')) {
        current += QLatin1Char('\r');
      } else if (e == QLatin1Char('u')) {
        current += QChar(script.mid(i + 1, 4).toUShort(nullptr, 16));
        i += 4;
      } else {
        current += e;
      }
    } else if (c == QLatin1Char('\'')) {
      quoted = !quoted;
    } else if (!quoted && c == QLatin1Char(',')) {
      out << current;
      current.clear();
    } else {
      current += c;
    }
  }
  out << current;
  return out;
}

class FakeRowPage : public ZnWebEngineView {
 public:
  QStringList scripts;
  // Row JSON texts in the order they were asked for.
  QStringList rows;
  // Picture answered for the n-th row request; past the end, a 10 x 10 red
  // square. A null picture is answered as a malformed data URL.
  QList<QImage> rowImages;
  QString headersAnswer;
  QString contentAnswer = QStringLiteral("<p>restyled</p>");
  // While set, row answers wait in held until released.
  bool holdRows = false;
  QList<std::function<void()>> held;
  // Row answers handed back so far.
  int answered = 0;

  void releaseHeld() {
    const auto answers = held;
    held.clear();
    for (const auto& answer : answers)
      answer();
  }

  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& s : scripts)
      n += s.startsWith(prefix) ? 1 : 0;
    return n;
  }

 protected:
  bool hasPage() const override { return true; }

  void runPageScript(const QString& script, std::function<void(const QVariant&)> answer) override {
    scripts << script;
    if (!answer)
      return;
    QVariant value;
    const QStringList args = scriptArgs(script);
    if (script.startsWith(QLatin1String("getPixmaps("))) {
      rows << args.value(1);
      const int n = rows.size() - 1;
      const QImage image = n < rowImages.size() ? rowImages.at(n) : solid(QSize(10, 10), Qt::red);
      value = image.isNull() ? QStringLiteral("data:image/png;base64,AA==") : pngDataUrl(image);
      auto reply = [this, answer, value] {
        ++answered;
        answer(value);
      };
      if (holdRows)
        held << reply;
      else
        QTimer::singleShot(0, this, reply);
      return;
    } else if (script.startsWith(QLatin1String("getPixmapBySize(")) ||
               script.startsWith(QLatin1String("getPixmapToFit("))) {
      value = pngDataUrl(solid(QSize(args.value(0).toInt(), args.value(1).toInt()), Qt::blue));
    } else if (script == QLatin1String("getHeaders()")) {
      value = headersAnswer;
    } else if (script == QLatin1String("getContent()")) {
      value = contentAnswer;
    }
    QTimer::singleShot(0, this, [answer, value] { answer(value); });
  }
};

// Runs a one-column job whose rows the page answers with images; true once
// all of them have arrived.
inline bool fillGenerator(FakeRowPage& page, ZnCGImageGenerator& generator,
                          const QList<QImage>& images) {
  page.rowImages = images;
  page.rows.clear();
  QStringList cells;
  for (int i = 0; i < images.size(); ++i)
    cells << QString::number(i);
  generator.startJob(QStringLiteral("##c##"), ZnCGImageGenerator::Columns{cells},
                     {QStringLiteral("c")}, 0, QSize(100, 100), images.size(), 1, QString());
  return QTest::qWaitFor([&] { return generator.rowImageCount() == images.size(); }, 10000);
}

}  // namespace ZnCGTest
