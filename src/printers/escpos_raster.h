// One-bit images for a receipt printer's raster command: the receipt logo
// (a JPEG) and lines of text the printer's code pages cannot hold, drawn with
// a monospaced outline font. Pure functions over files; any thread.
#ifndef ZENTIL_PRINTERS_ESCPOS_RASTER_H_
#define ZENTIL_PRINTERS_ESCPOS_RASTER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentil {

// Rows of dots, (width + 7) / 8 bytes a row, the leftmost dot in the high
// bit; a set bit prints black.
struct MonoImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;

  int RowBytes() const { return (width + 7) / 8; }
  void SetDot(int x, int y) {
    bits[y * RowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
};
MonoImage BlankImage(int width, int height);

// GS v 0: prints `image` at the current position. Empty for an empty image.
std::string EscPosRaster(const MonoImage& image);

// The JPEG at `path` scaled to at most `max_width` dots wide (never
// enlarged), its grey levels dithered to black and white. False when the
// file is not a readable JPEG.
bool LoadJpegMono(const std::string& path, int max_width, MonoImage* image);

// `utf8` drawn one character per cell of `cell_width` x `cell_height` dots,
// so it keeps the columns of the printer's own text. False when no font
// file could be opened.
bool RenderTextLine(std::string_view utf8, int cell_width, int cell_height, MonoImage* image);

}  // namespace zentil

#endif  // ZENTIL_PRINTERS_ESCPOS_RASTER_H_
