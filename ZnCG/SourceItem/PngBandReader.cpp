/*
 * Decodes a PNG held in memory through libpng, a band of rows per call. The constructor checks the
 * signature and runs readHeader, which accepts the file and sets up the conversion to 32-bit
 * pixels; ReadRows then writes into the caller's image and counts down rowsLeft. Rows come in file
 * order and cannot be read again. An error in any stage sets failed, after which Taken is false
 * and ReadRows returns -1.
 */
#include "PngBandReader.h"

#include <QSysInfo>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>

struct PngBandReader::State {
  QByteArray file;
  size_t offset = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  QSize size;
  QImage::Format format = QImage::Format_Invalid;
  int rowsLeft = 0;
  bool failed = false;
};

namespace {

// libpng leaves through longjmp: the functions that call it hold no object
// with a destructor.
void readBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngBandReader::State*>(png_get_io_ptr(png));
  const size_t size = size_t(state->file.size());
  // offset never exceeds size, so the subtraction cannot wrap around. png_error does not return:
  // it ends in onError.
  if (length > size - state->offset)
    png_error(png, "truncated");
  std::memcpy(out, state->file.constData() + state->offset, length);
  state->offset += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp) {
  // Lands in the setjmp of the helper now running. Each helper sets its own, because jumping into
  // a function that has already returned is undefined.
  longjmp(png_jmpbuf(png), 1);
}

void onWarning(png_structp, png_const_charp) {}

bool readHeader(PngBandReader::State* state) {
  png_structp png = state->png;
  png_infop info = state->info;
  // After a jump only the return runs, so locals changed since setjmp are never read.
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  // An interlaced file spreads its rows over several passes, so one pass could not finish a band.
  if (depth != 8 || interlace != PNG_INTERLACE_NONE || png_get_valid(png, info, PNG_INFO_tRNS))
    return false;
  if (width == 0 || height == 0 || width > (1u << 15) || height > (1u << 15))
    return false;
  if (colour == PNG_COLOR_TYPE_RGB) {
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    state->format = QImage::Format_RGB32;
  } else if (colour == PNG_COLOR_TYPE_RGB_ALPHA) {
    state->format = QImage::Format_ARGB32;
  } else {
    return false;
  }
  png_set_bgr(png);  // the byte order of QImage's 32-bit formats here
  png_read_update_info(png, info);
  // png_read_update_info has applied the filler by now: a width of 100 must give 400 bytes a row,
  // which is what a row of the band holds.
  if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
    return false;
  state->size = QSize(int(width), int(height));
  state->rowsLeft = int(height);
  return true;
}

bool readRows(PngBandReader::State* state, unsigned char* first, int stride, int rows) {
  if (setjmp(png_jmpbuf(state->png)))
    return false;
  // Lines are stride bytes apart; the qptrdiff product does not overflow int in a tall band.
  for (int row = 0; row < rows; ++row)
    png_read_row(state->png, first + qptrdiff(row) * stride, nullptr);
  return true;
}

// The chunks after the pixels, as Qt's reader reads them: a file damaged
// there is damaged for it too.
bool readEnd(PngBandReader::State* state) {
  if (setjmp(png_jmpbuf(state->png)))
    return false;
  png_read_end(state->png, nullptr);
  return true;
}

}  // namespace

PngBandReader::PngBandReader(const QByteArray& file) : state_(std::make_unique<State>()) {
  state_->file = file;
  if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || file.size() < 8 ||
      png_sig_cmp(reinterpret_cast<png_const_bytep>(file.constData()), 0, 8) != 0) {
    state_->failed = true;
    return;
  }
  state_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  state_->info = state_->png ? png_create_info_struct(state_->png) : nullptr;
  // Covers both failures, as info is also null when png could not be created.
  if (!state_->info) {
    state_->failed = true;
    return;
  }
  // libpng keeps this pointer for the reads to come; the State stays at its heap address for the
  // reader's whole life.
  png_set_read_fn(state_->png, state_.get(), readBytes);
  state_->failed = !readHeader(state_.get());
}

PngBandReader::~PngBandReader() {
  if (state_->png)
    png_destroy_read_struct(&state_->png, state_->info ? &state_->info : nullptr, nullptr);
}

bool PngBandReader::Taken() const {
  return !state_->failed && state_->size.isValid();
}

QSize PngBandReader::Size() const {
  return state_->size;
}

QImage::Format PngBandReader::Format() const {
  return state_->format;
}

int PngBandReader::ReadRows(QImage* band) {
  // libpng writes whole rows straight into the band's memory without knowing its size, so width
  // and format must match exactly.
  if (!Taken() || !band || band->width() != state_->size.width() ||
      band->format() != state_->format)
    return -1;
  // A picture of 250 rows read into a band of 100 lines gives 100, 100, 50 and then 0.
  const int rows = qMin(band->height(), state_->rowsLeft);
  if (rows == 0)
    return 0;
  if (!readRows(state_.get(), band->bits(), int(band->bytesPerLine()), rows)) {
    state_->failed = true;
    return -1;
  }
  state_->rowsLeft -= rows;
  // The trailing chunks are read in the same call as the last row, so that call can return -1
  // although its pixels were decoded.
  if (state_->rowsLeft == 0 && !readEnd(state_.get())) {
    state_->failed = true;
    return -1;
  }
  return rows;
}
