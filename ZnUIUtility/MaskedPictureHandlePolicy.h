#pragma once

#include <QSize>
#include <QString>

#include "PictureHandlePolicy.h"

class QPainter;
class QRect;

// Common steps of the masking policies: scale the picture to a fixed size,
// cut away what the mask image covers, then let the subclass paint behind.
class ZNUIUTILITY_EXPORT MaskedPictureHandlePolicy : public PictureHandlePolicy {
 public:
  MaskedPictureHandlePolicy(const QSize& size, const QString& maskPath);
  void handle(QPixmap& picture) override;

  QSize size() const { return m_size; }

 protected:
  // Called in DestinationOver mode: what it paints lands behind the picture.
  virtual void paintBehind(QPainter& painter, const QRect& rect) = 0;

 private:
  QSize m_size;
  QPixmap m_mask;
};
