/*
 * Collects received bytes, hands them out as length-prefixed frames and turns a frame's payload
 * into a JSON message. Append adds at the buffer's end while offset_ marks how much Next has
 * already taken, so a frame split over several reads is held until its last byte arrives.
 */
#include "ZnCGFrameReader.h"

#include "ZnBinaryJsonReader.h"

#include <QJsonDocument>
#include <QtEndian>

void ZnCGFrameReader::Append(const QByteArray& bytes) {
  // Drop what was taken before it makes the buffer grow without end.
  if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
    buffer_.remove(0, offset_);
    offset_ = 0;
  }
  buffer_.append(bytes);
}

ZnCGFrameReader::Status ZnCGFrameReader::Next(QByteArray* payload) {
  const qint64 available = Buffered();
  if (available < kHeaderBytes)
    return NeedMore;
  const qint64 length =
      qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(buffer_.constData() + offset_));
  // Refused before the wait below, and offset_ stays put, so the next call meets the same length
  // again.
  if (length > kMaxPayloadBytes)
    return TooLarge;
  if (available < kHeaderBytes + length)
    return NeedMore;
  if (payload)
    *payload = buffer_.mid(offset_ + kHeaderBytes, int(length));
  offset_ += kHeaderBytes + int(length);
  if (offset_ == buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
  }
  return Frame;
}

void ZnCGFrameReader::Clear() {
  buffer_.clear();
  offset_ = 0;
}

ZnCGFrameReader::Parse ZnCGFrameReader::ParsePayload(const QByteArray& payload,
                                                     QJsonObject* message) {
  QJsonDocument document;
  if (!ZnBinaryJsonReader::Read(payload, &document) || !document.isObject())
    return NotAnObject;
  const QJsonObject object = document.object();
  // A missing key gives an undefined value, which is no string either, so absent and mistyped
  // commands are refused alike.
  if (!object.value(QStringLiteral("cmd")).isString())
    return NoCommand;
  if (message)
    *message = object;
  return Message;
}
