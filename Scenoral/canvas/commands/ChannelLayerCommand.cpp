/*
 * Reads and writes the settings of a video channel layer as one config for the inherited redo and
 * undo, which then give the canvas the focus.
 */
#include "ChannelLayerCommand.h"

ChannelLayerCommand::ChannelLayerCommand(ZnCG* page, const ChannelLayerConfig& config,
                                         QUndoCommand* parent)
    : FirstLayerValueCommand(page, config, true, parent) {
  // Must run before the first redo, which overwrites the values read here.
  saveOldValue();
}

void ChannelLayerCommand::getValue(ZnCGChannel* layer, ChannelLayerConfig& value) {
  value.channelIndex = layer->GetChannelIndex();
  value.resolution = layer->GetChannelResolution();
  value.isCliping = layer->isCliping();
  value.target = layer->GetTarget();
}

void ChannelLayerCommand::setValue(ZnCGChannel* layer, const ChannelLayerConfig& value) {
  layer->SetChannelIndex(value.channelIndex);
  // A new resolution may reset the target: the target goes last.
  layer->SetChannelResolution(value.resolution);
  layer->setCliping(value.isCliping);
  layer->SetTarget(value.target);
}
