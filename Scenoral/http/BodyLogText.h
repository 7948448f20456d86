#pragma once

#include <QByteArray>

// What a log line may say of a body a peer sent: its size and its first
// bytes (at most kBodyLogBytes, whole characters, control characters as
// spaces, in the local 8-bit encoding). Never the whole body: a peer decides
// how large it is, and every reply would be written out.
constexpr int kBodyLogBytes = 200;
QByteArray BodyLogText(const QByteArray& body);
