#pragma once

#include <ZnCG/ZnCGNamespace.h>

#include <QString>
#include <QStringList>

#include <ZnCG/ZnCGNamespace.h>

class ZnCG;

// What the operator is told once a project has opened: the pages and layers
// whose pictures or movies could not be shown, and why; one line a layer.
class ZnMediaReport {
 public:
  // Lines listed before the rest are summed up in one.
  static constexpr int kMaxLines = 12;

  // The file's media part could not be read: layers that named media in it
  // lost them.
  void SetMediaPartDamaged(bool damaged) { mediaPartDamaged_ = damaged; }
  // Notes the layers of page whose media could not be shown.
  void AddPage(ZnCG* page);
  bool IsEmpty() const { return lines_.isEmpty(); }
  // The message, empty when nothing went wrong.
  QString Text() const;
  // What went wrong with one layer's media, as a line of the message; empty
  // for media that showed.
  static QString Describe(const ZnCG_NS::MediaFault& fault, bool mediaPartDamaged = false);

 private:
  QStringList lines_;
  bool mediaPartDamaged_ = false;
};
