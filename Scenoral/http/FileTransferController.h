#pragma once

// What the starter of a transfer may do with it while it runs.
struct FileTransferController {
  virtual ~FileTransferController() = default;
  // Stops the transfer; the sink sees 1005.
  virtual void cancel() = 0;
  // Stops the transfer; the sink sees 1001.
  virtual void abort() = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
};
