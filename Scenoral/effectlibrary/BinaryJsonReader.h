#pragma once

#include <QByteArray>
#include <QJsonDocument>

// Reads Qt binary JSON from outside. Qt's own validation walks nested
// containers by recursion and shared containers once per reference, so a few
// megabytes of deep or self-sharing data exhaust the stack or the time; the
// structure is walked here first, without recursion, and refused when it is
// deeper or larger than any effect.
class BinaryJsonReader {
 public:
  static constexpr int kMaxDepth = 32;

  // A null document when the data is no valid binary JSON or is refused.
  static QJsonDocument Read(const QByteArray& data);
  // Whether the containers nest at most kMaxDepth deep and each is reached
  // once; the rest of the validation is Qt's.
  static bool ShapeIsSafe(const QByteArray& data);
};
