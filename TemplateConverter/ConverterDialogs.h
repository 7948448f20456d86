#pragma once

#include <QString>

class QWidget;

// The modal questions and messages of the converter window, replaceable so
// that the window can be driven without blocking on a dialog.
class ConverterDialogs {
 public:
  virtual ~ConverterDialogs() = default;

  // The chosen path; empty when the dialog was cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter);
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                               const QString& filter);
  // An information box without parent and with the single button OK.
  virtual void Inform(const QString& title, const QString& text);
};
