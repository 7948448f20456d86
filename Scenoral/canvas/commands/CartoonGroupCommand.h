#pragma once

#include "CGBaseCommand.h"

#include <QString>
#include <QVector>

class ZnCartoon;

// One edit of an animation group (the animations of the selected layers
// that share an id): the same settings and a fresh id go to every animation
// together, and one undo brings all of them back.
class CartoonGroupCommand : public CGBaseCommand {
 public:
  struct Settings {
    float durationS = 0;
    float delayS = 0;
    int repeat = 0;
    QString name;
    QString id;

    bool sameButId(const Settings& other) const;
  };

  static Settings Read(const ZnCartoon* cartoon);
  // The settings as the animation stores them (short durations raised).
  static void Apply(ZnCartoon* cartoon, const Settings& settings);

  // Null when one of the animations is no animation of a layer of cg: the
  // caller then applies the change itself.
  static CartoonGroupCommand* Make(ZnCG* cg, const QVector<ZnCartoon*>& group,
                                   const QVector<Settings>& after);

  void redo() override;
  void undo() override;

 private:
  struct Entry {
    LayerRef layer;
    int index;
    Settings before;
    Settings after;
  };

  CartoonGroupCommand(ZnCG* cg, QVector<Entry> entries);
  void apply(bool after);

  QVector<Entry> entries_;
  bool pushed_ = false;
};
