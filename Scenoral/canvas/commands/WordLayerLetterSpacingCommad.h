/*
 * Declares the letter-spacing leaf of WordSetLayerCommand; the base walks the layers and restores
 * each one's earlier box.
 */
#pragma once

#include "WordSetLayerCommand.h"

// Letter spacing in pixels.
class WordLayerLetterSpacingCommad : public WordSetLayerCommand<double> {
 public:
  WordLayerLetterSpacingCommad(ZnCG* cg, double value, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGWord* layer, double& value) override;
  void setValue(ZnCGWord* layer, const double& value) override;
};
