#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QVariant>

class QWebEnginePage;

namespace ZnTest {

// Runs a script in the page and waits for its value.
QVariant EvaluateInPage(QWebEnginePage* page, const QString& script);

// A script that selects the characters [from, to) of the editor page's text
// (text characters only) and gives the editable text the focus; from equal
// to to places the caret there.
QString SelectTextScript(int from, int to);

// A string as a script literal.
QString ScriptString(const QString& text);

// Bounds of the pixels that differ from the ground colour by more than a
// little in any channel.
QRect InkBounds(const QImage& image, QRgb ground);

// Rows of ink: the vertical extents of the text lines of a picture.
QList<QPair<int, int>> InkBands(const QImage& image, QRgb ground);

// Share of the pixels of two same-sized pictures that differ by more than
// the tolerance in any channel.
double DifferingShare(const QImage& a, const QImage& b, int tolerance);

// Share of the ink pixels of either picture that have no ink of the other
// within radius pixels: the shapes match though their edges may be drawn
// apart.
double InkMismatch(const QImage& a, const QImage& b, QRgb ground, int radius);

}  // namespace ZnTest
