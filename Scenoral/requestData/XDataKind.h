#pragma once

#include "core/ZnXDataSourceInfo.h"

#include <vector>

class IRequest;

// What the data floor knows of a kind of source: how it is fetched, whether
// from a peer, and what the cloud account must give before a fetch. The
// widgets floor keeps what it adds to a kind (the add menu's text, the add
// flow, the edit dialog) in a table of its own keyed by the same type
// (ZnCGXDataWidget::sourceKinds), as no table down here may name a dialog.
// A new kind is a value of XDataType, one line in XDataKind.cpp and one line
// in that table.
struct XDataKind {
  // What a fetch needs of the cloud session.
  enum class Cloud { None, Login, MicroblogToken };

  XDataType type;
  // A new fetcher, owned by the caller; null where nothing is fetched.
  IRequest* (*makeFetcher)();
  // Fetched from a peer, so refreshed by hand; the others read a file again
  // after an edit, or when their last read failed.
  bool network;
  Cloud cloud;

  // Such sources are stored for the cloud account and taken up after its
  // first login result.
  bool needsCloudAccount() const { return cloud != Cloud::None; }
  // Whether the cloud session now gives what a fetch of the kind needs.
  bool cloudReady() const;

  // Every kind, in the order of XDataType.
  static const std::vector<XDataKind>& all();
  // The kind of the type; null for a type that is none.
  static const XDataKind* of(int type);
};
