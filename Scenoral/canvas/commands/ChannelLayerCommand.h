#pragma once

#include "ChannelLayerConfig.h"
#include "FirstLayerValueCommand.h"

#include <ZnCG/SourceItem/ZnCGChannel.h>

// Channel, source resolution, cropping and target of a video channel layer.
class ChannelLayerCommand : public FirstLayerValueCommand<ZnCGChannel, ChannelLayerConfig> {
 public:
  ChannelLayerCommand(ZnCG* cg, const ChannelLayerConfig& config, QUndoCommand* parent = nullptr);

 protected:
  void getValue(ZnCGChannel* layer, ChannelLayerConfig& value) override;
  void setValue(ZnCGChannel* layer, const ChannelLayerConfig& value) override;
};
