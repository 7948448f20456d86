/*
 * Gives the fetcher of a source type, null without one.
 */
#include "IRequest.h"
#include "XDataKind.h"

IRequest* createRequest(int type) {
  const XDataKind* kind = XDataKind::of(type);
  return kind && kind->makeFetcher ? kind->makeFetcher() : nullptr;
}
