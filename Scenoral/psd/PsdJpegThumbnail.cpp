// JPEG thumbnail of the image resources, decoded with libjpeg.
#include "psd/PsdReader.h"

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>

namespace {

constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;

struct JpegErrorTrap {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// The reader logs nothing: a fatal libjpeg error only ends the decode.
void OnJpegError(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1);
}
void OnJpegMessage(j_common_ptr, int) {}

// Converts one decoded scan line into 3 or 4 bytes per pixel.
bool ConvertRow(const jpeg_decompress_struct& info, const uint8_t* in, uint8_t* out,
                bool adobeInverted) {
  const JDIMENSION width = info.output_width;
  switch (info.out_color_space) {
    case JCS_GRAYSCALE:
      for (JDIMENSION x = 0; x < width; ++x)
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
      return true;
    case JCS_RGB:
      memcpy(out, in, size_t(width) * 3);
      return true;
    case JCS_CMYK:
      for (JDIMENSION x = 0; x < width; ++x) {
        const int c = in[4 * x], m = in[4 * x + 1], y = in[4 * x + 2], k = in[4 * x + 3];
        if (adobeInverted) {
          out[4 * x] = uint8_t(k * c / 255);
          out[4 * x + 1] = uint8_t(k * m / 255);
          out[4 * x + 2] = uint8_t(k * y / 255);
        } else {
          out[4 * x] = uint8_t((255 - k) * (255 - c) / 255);
          out[4 * x + 1] = uint8_t((255 - k) * (255 - m) / 255);
          out[4 * x + 2] = uint8_t((255 - k) * (255 - y) / 255);
        }
        out[4 * x + 3] = 255;
      }
      return true;
    default:
      return false;
  }
}

// Feeds libjpeg from the document stream through one 4096-byte transfer
// buffer, never past the thumbnail's compressed bytes.
struct StreamSource {
  jpeg_source_mgr manager;
  PsdDocument* doc;
  int64_t remaining;
  uint8_t* buffer;
};

constexpr int32_t kTransferSize = 4096;
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
  StreamSource* source = reinterpret_cast<StreamSource*>(info->src);
  if (source->remaining <= 0) {
    // The data ran out before the image did: end it here, as libjpeg's own
    // sources do; the rows not decoded keep no defined content.
    source->manager.next_input_byte = kEndOfImage;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
  }
  const int32_t want =
      source->remaining < kTransferSize ? int32_t(source->remaining) : kTransferSize;
  const int32_t got = PsdRead(source->doc, source->buffer, want);
  if (got <= 0)
    OnJpegError(reinterpret_cast<j_common_ptr>(info));
  source->remaining -= got;
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = size_t(got);
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  while (count > long(source->bytes_in_buffer)) {
    count -= long(source->bytes_in_buffer);
    FillInput(info);
  }
  if (count > 0) {
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
  }
}

// Decodes a whole JPEG stream into packed ARGB words. Kept free of objects
// with destructors because libjpeg's errors unwind with longjmp.
PsdStatus DecodeJpeg(StreamSource* source, uint32_t** pixels) {
  jpeg_decompress_struct info;
  JpegErrorTrap trap;
  uint8_t* volatile decoded = nullptr;
  uint8_t* volatile line = nullptr;
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = OnJpegError;
  trap.manager.emit_message = OnJpegMessage;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&info);
    PsdFree(decoded);
    PsdFree(line);
    return kPsdBadThumbnail;
  }
  jpeg_create_decompress(&info);
  // A few bytes can announce a huge progressive image; libjpeg's own
  // buffers stay bounded and an image beyond them fails to decode.
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  source->manager.init_source = InitSource;
  source->manager.fill_input_buffer = FillInput;
  source->manager.skip_input_data = SkipInput;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = TermSource;
  source->manager.bytes_in_buffer = 0;
  source->manager.next_input_byte = nullptr;
  info.src = &source->manager;
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
    longjmp(trap.jump, 1);
  info.buffered_image = TRUE;
  jpeg_start_decompress(&info);
  const int bytesPerPixel = info.output_components == 4 ? 4 : 3;
  const int64_t width = info.output_width, height = info.output_height;
  decoded = static_cast<uint8_t*>(PsdMalloc(width * height * bytesPerPixel));
  line = static_cast<uint8_t*>(PsdMalloc(width * info.output_components));
  if (!decoded || !line)
    longjmp(trap.jump, 1);
  const bool adobeInverted = info.saw_Adobe_marker;
  for (;;) {
    jpeg_start_output(&info, info.input_scan_number);
    while (info.output_scanline < info.output_height) {
      const int64_t row = info.output_scanline;
      JSAMPROW rows[1] = {line};
      if (jpeg_read_scanlines(&info, rows, 1) != 1)
        break;
      if (!ConvertRow(info, line, decoded + row * width * bytesPerPixel, adobeInverted))
        longjmp(trap.jump, 1);
    }
    jpeg_finish_output(&info);
    if (jpeg_input_complete(&info) && info.input_scan_number == info.output_scan_number)
      break;
  }
  jpeg_finish_decompress(&info);
  uint32_t* argb = static_cast<uint32_t*>(PsdMalloc(width * height * 4));
  if (!argb) {
    jpeg_destroy_decompress(&info);
    PsdFree(decoded);
    PsdFree(line);
    return kPsdNoMemory;
  }
  const uint8_t* p = decoded;
  for (int64_t i = 0; i < width * height; ++i, p += bytesPerPixel) {
    const uint32_t alpha = bytesPerPixel == 4 ? p[3] : 255;
    argb[i] = alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  jpeg_destroy_decompress(&info);
  PsdFree(decoded);
  PsdFree(line);
  *pixels = argb;
  return kPsdOk;
}

}  // namespace

PsdStatus PsdDecodeJpegThumbnail(uint32_t** pixels, uint32_t compressedLength, PsdDocument* doc) {
  // Data cut short by the end of the file is undecodable.
  if (int64_t(compressedLength) > PsdRemaining(doc))
    return kPsdBadThumbnail;
  StreamSource source;
  memset(&source, 0, sizeof source);
  source.doc = doc;
  source.remaining = compressedLength;
  source.buffer = static_cast<uint8_t*>(PsdMalloc(kTransferSize));
  if (!source.buffer)
    return kPsdNoMemory;
  const PsdStatus status = DecodeJpeg(&source, pixels);
  PsdFree(source.buffer);
  return status;
}
