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
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr, int) {}

// Converts one decoded scan line into 3 or 4 bytes per pixel.
bool ConvertRow(const jpeg_decompress_struct& info, const uint8_t* in, uint8_t* out, bool adobeInverted) {
  const JDIMENSION width = info.output_width;
  switch (info.out_color_space) {
    case JCS_GRAYSCALE:
      for (JDIMENSION x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
      return true;
    case JCS_RGB: memcpy(out, in, size_t(width) * 3); return true;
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
    default: return false;
  }
}

// Decodes a whole JPEG stream into packed ARGB words. Kept free of objects
// with destructors because libjpeg's errors unwind with longjmp.
PsdStatus DecodeJpeg(const uint8_t* data, uint32_t length, uint32_t** pixels) {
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
  jpeg_mem_src(&info, data, length);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) longjmp(trap.jump, 1);
  info.buffered_image = TRUE;
  jpeg_start_decompress(&info);
  const int bytesPerPixel = info.output_components == 4 ? 4 : 3;
  const int64_t width = info.output_width, height = info.output_height;
  decoded = static_cast<uint8_t*>(PsdMalloc(width * height * bytesPerPixel));
  line = static_cast<uint8_t*>(PsdMalloc(width * info.output_components));
  if (!decoded || !line) longjmp(trap.jump, 1);
  const bool adobeInverted = info.saw_Adobe_marker;
  for (;;) {
    jpeg_start_output(&info, info.input_scan_number);
    while (info.output_scanline < info.output_height) {
      const int64_t row = info.output_scanline;
      JSAMPROW rows[1] = {line};
      if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
      if (!ConvertRow(info, line, decoded + row * width * bytesPerPixel, adobeInverted)) longjmp(trap.jump, 1);
    }
    jpeg_finish_output(&info);
    if (jpeg_input_complete(&info) && info.input_scan_number == info.output_scan_number) break;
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
  if (int64_t(compressedLength) > PsdRemaining(doc)) return kPsdBadThumbnail;
  uint8_t* data = static_cast<uint8_t*>(PsdMalloc(compressedLength));
  if (!data) return kPsdNoMemory;
  if (PsdRead(doc, data, int32_t(compressedLength)) != int32_t(compressedLength)) {
    PsdFree(data);
    return kPsdBadThumbnail;
  }
  const PsdStatus status = DecodeJpeg(data, compressedLength, pixels);
  PsdFree(data);
  return status;
}
