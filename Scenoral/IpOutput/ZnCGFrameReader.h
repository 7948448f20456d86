#pragma once

#include <QByteArray>
#include <QJsonObject>

// Splits the bytes a CG server sends into frames: a 4-byte little-endian
// payload length, then the payload. The length comes from outside, so it is
// checked against a cap before anything waits for that many bytes.
class ZnCGFrameReader {
 public:
  // The server sends control messages only; anything larger is hostile.
  static constexpr qint64 kMaxPayloadBytes = 16 * 1024 * 1024;
  static constexpr int kHeaderBytes = 4;

  enum Status { NeedMore, Frame, TooLarge };
  enum Parse { Message, NotAnObject, NoCommand };

  void Append(const QByteArray& bytes);
  // The next whole frame's payload, in arrival order. TooLarge stays the
  // answer until Clear: the stream cannot be resynchronised.
  Status Next(QByteArray* payload);
  void Clear();
  qint64 Buffered() const { return buffer_.size() - offset_; }

  // A payload as a message: a binary JSON document holding an object with
  // a string "cmd".
  static Parse ParsePayload(const QByteArray& payload, QJsonObject* message);

 private:
  QByteArray buffer_;
  int offset_ = 0;  // bytes at the front already taken as frames
};
