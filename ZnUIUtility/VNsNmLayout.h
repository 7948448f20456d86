#pragma once

#include <QVBoxLayout>

// Vertical box layout without spacing or margins: children sit edge to edge.
// Header-only: the library and the editor each compile it into themselves.
class VNsNmLayout : public QVBoxLayout {
 public:
  explicit VNsNmLayout(QWidget* parent = nullptr) : QVBoxLayout(parent) {
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
  }
};
