#pragma once

#include <QHBoxLayout>

// Horizontal box layout without spacing or margins: children sit edge to edge.
// Header-only: the library and the editor each compile it into themselves.
class HNsNmLayout : public QHBoxLayout {
 public:
  explicit HNsNmLayout(QWidget* parent = nullptr) : QHBoxLayout(parent) {
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
  }
};
