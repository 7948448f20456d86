// Entry points of the PSD reader and the section machine.
#include "psd/PsdReader.h"

#include <cstring>

// Runs one section reader after another, with doc->section as the record of progress. The loaders
// that read anything differ just in the tag they hand to PsdLoad, which opens the document, runs
// the sections and then returns the document or frees it. The header tag ends the run after the
// first section. A plain kPsdInvalid from a reader becomes the code of its section, so the section
// values must index kSectionCodes in order from 0; other failures pass through unchanged.
PsdStatus PsdRunSections(PsdDocument* doc) {
  static const int kSectionCodes[] = {kPsdBadHeader, kPsdBadColorMode, kPsdBadResource,
                                      kPsdBadLayers, kPsdBadImage};
  while (doc->section != kPsdSectionDone) {
    if (doc->fileSize < 1)
      return kPsdShortData;
    PsdStatus status = kPsdOk;
    switch (doc->section) {
      case kPsdSectionHeader:
        status = PsdReadHeader(doc);
        break;
      case kPsdSectionColorMode:
        status = PsdReadColorModeData(doc);
        break;
      case kPsdSectionResources:
        status = PsdReadImageResources(doc);
        break;
      case kPsdSectionLayers:
        status = PsdReadLayerAndMaskInfo(doc);
        break;
      case kPsdSectionImage:
        status = PsdReadCompositeImage(doc);
        break;
      // Leaves at once, since a section outside the known ones has no entry in kSectionCodes.
      default:
        return kPsdInvalid;
    }
    if (status == kPsdInvalid)
      status = kSectionCodes[doc->section];
    if (status != kPsdOk)
      return status;
    if (doc->section == kPsdSectionHeader && doc->loadTag == kPsdLoadHeader)
      doc->section = kPsdSectionDone;
    else
      ++doc->section;
  }
  return kPsdOk;
}

// *result is written only once the sections have run: the document on success, null after a failed
// section. The earlier returns leave it as the caller had it.
PsdStatus PsdLoad(PsdDocument** result, const char* fileName, int tag) {
  if (!result)
    return kPsdNoResultPlace;
  if (!fileName)
    return kPsdNoFile;
  PsdDocument* doc = static_cast<PsdDocument*>(PsdMalloc(sizeof(PsdDocument)));
  if (!doc)
    return kPsdNoMemory;
  // Zeroed so that PsdFreeDocument, run after a failure in any section, finds null in the pointers
  // not yet filled.
  memset(doc, 0, sizeof *doc);
  doc->fileName = fileName;
  doc->transparentIndex = -1;
  doc->file = PsdOpenFile(fileName);
  if (!doc->file) {
    PsdFree(doc);
    return kPsdNoFile;
  }
  doc->section = kPsdSectionHeader;
  doc->fileSize = PsdFileSize(doc->file);
  doc->loadTag = tag;
  const PsdStatus status = PsdRunSections(doc);
  if (status != kPsdOk) {
    PsdFreeDocument(doc);
    *result = nullptr;
    return status;
  }
  // PsdFreeDocument closes the stream again later, so PsdCloseStream has to accept a second call.
  PsdCloseStream(doc);
  *result = doc;
  return kPsdOk;
}

PsdStatus PsdLoadDocument(PsdDocument** result, const char* fileName) {
  return PsdLoad(result, fileName, kPsdLoadWhole);
}

PsdStatus PsdLoadComposite(PsdDocument** result, const char* fileName) {
  return PsdLoad(result, fileName, kPsdLoadComposite);
}

PsdStatus PsdLoadHeader(PsdDocument** result, const char* fileName) {
  return PsdLoad(result, fileName, kPsdLoadHeader);
}

PsdStatus PsdLoadLayers(PsdDocument** result, const char* fileName) {
  return PsdLoad(result, fileName, kPsdLoadLayers);
}

PsdStatus PsdLoadThumbnail(PsdDocument** result, const char* fileName) {
  return PsdLoad(result, fileName, kPsdLoadThumbnail);
}

PsdStatus PsdLoadExif(PsdDocument**, const char*) {
  return kPsdNotRead;
}

PsdStatus PsdFreeDocument(PsdDocument* doc) {
  if (!doc)
    return kPsdNoResultPlace;
  PsdFree(doc->palette);
  doc->palette = nullptr;
  PsdFreeImageResources(doc);
  PsdFreeLayers(doc);
  PsdFree(doc->compositePixels);
  doc->compositePixels = nullptr;
  PsdFree(doc->scratchPlanes);
  doc->scratchPlanes = nullptr;
  doc->scratchPlanesCapacity = 0;
  PsdFree(doc->mergedPixels);
  doc->mergedPixels = nullptr;
  PsdFree(doc->dissolveNoise);
  doc->dissolveNoise = nullptr;
  PsdCloseStream(doc);
  PsdFree(doc);
  return kPsdOk;
}
