/*
 * Streams an image to the caller's write function as a PNG, holding one row and one buffer of
 * compressed data at a time. Rows pass through a single deflate stream, whose output is cut into
 * IDAT chunks wherever the buffer fills. ChunkWriter remembers the first failed write, so later
 * steps need no checks of their own to stay silent.
 */
#include "map/png.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The PNG file's parts: the signature, then chunks of a length, a type,
// the data and the CRC of type and data.
constexpr unsigned char Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t IdatBytes = 1 << 16;

// PNG integers are big-endian whatever the machine: 1200 is written as 00 00 04 B0.
void PutWord(unsigned char* at, std::uint32_t v) {
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}

class ChunkWriter {
 public:
  ChunkWriter(cairo_write_func_t write, void* closure) : write_(write), closure_(closure) {}
  bool Raw(const unsigned char* data, std::size_t n) {
    // Once ok_ is false the && skips the call, so write is never called again after a failure.
    return ok_ = ok_ && write_(closure_, data, static_cast<unsigned int>(n)) == CAIRO_STATUS_SUCCESS;
  }
  // The length counts the data alone, while the CRC also covers the type. Empty data must bypass
  // crc32, which given a null pointer returns its initial value and would lose the type's CRC.
  bool Chunk(const char type[4], const unsigned char* data, std::size_t n) {
    unsigned char head[8];
    PutWord(head, static_cast<std::uint32_t>(n));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (n > 0) crc = crc32(crc, data, static_cast<uInt>(n));
    unsigned char tail[4];
    PutWord(tail, static_cast<std::uint32_t>(crc));
    return Raw(head, 8) && (n == 0 || Raw(data, n)) && Raw(tail, 4);
  }
  bool Ok() const { return ok_; }

 private:
  cairo_write_func_t write_;
  void* closure_;
  bool ok_ = true;
};

}  // namespace

cairo_status_t WritePng(cairo_surface_t* surface, cairo_write_func_t write, void* closure, int level) {
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  ChunkWriter out(write, closure);
  out.Raw(Signature, sizeof Signature);
  unsigned char header[13];
  PutWord(header, static_cast<std::uint32_t>(width));
  PutWord(header + 4, static_cast<std::uint32_t>(height));
  header[8] = 8;   // bits per sample
  header[9] = 2;   // colour type: RGB
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering, of which each row takes None
  header[12] = 0;  // no interlace
  out.Chunk("IHDR", header, sizeof header);

  z_stream z{};
  // By now the signature and header have been written, so this return leaves partial output with
  // the caller.
  if (deflateInit(&z, level) != Z_OK) return CAIRO_STATUS_NO_MEMORY;
  // One filter byte, then three bytes a pixel: 3601 bytes for a width of 1200.
  std::vector<unsigned char> row(1 + 3 * static_cast<std::size_t>(width));
  std::vector<unsigned char> idat(IdatBytes);
  z.next_out = idat.data();
  z.avail_out = static_cast<uInt>(idat.size());
  // Runs deflate until the row is consumed or, with Z_FINISH, until the stream ends. A chunk goes
  // out only when the buffer is full or the stream is complete, so compressed bytes of several
  // rows may share one.
  auto drain = [&](int flush) {
    for (;;) {
      const int result = deflate(&z, flush);
      if (z.avail_out == 0 || (flush == Z_FINISH && result == Z_STREAM_END)) {
        out.Chunk("IDAT", idat.data(), idat.size() - z.avail_out);
        z.next_out = idat.data();
        z.avail_out = static_cast<uInt>(idat.size());
        if (result == Z_STREAM_END) return;
        continue;
      }
      if (z.avail_in == 0 && flush != Z_FINISH) return;
    }
  };
  for (int y = 0; y < height && out.Ok(); ++y) {
    // RGB24 keeps each pixel as a native 32-bit word 0x00RRGGBB.
    const std::uint32_t* in =
        reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    row[0] = 0;  // filter: None
    unsigned char* p = row.data() + 1;
    for (int x = 0; x < width; ++x) {
      // Shifting the word's value, not reading its bytes, gives red, green, blue on either byte
      // order: 0x00336699 yields 33, 66, 99.
      const std::uint32_t v = in[x];
      *p++ = static_cast<unsigned char>(v >> 16);
      *p++ = static_cast<unsigned char>(v >> 8);
      *p++ = static_cast<unsigned char>(v);
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    drain(Z_NO_FLUSH);
  }
  // After a failed write the stream is left unfinished, but deflateEnd must still run to free
  // zlib's state.
  if (out.Ok()) drain(Z_FINISH);
  deflateEnd(&z);
  out.Chunk("IEND", nullptr, 0);
  return out.Ok() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}
