/*
 * Makes one-bit MonoImage bitmaps and the raster command that prints them. LoadJpegMono decodes a
 * JPEG to grey levels with libjpeg, shrinks it by nearest neighbour and dithers it to black and
 * white. RenderTextLine draws UTF-8 text with FreeType into fixed-size cells, one character per
 * cell. Both build their image with BlankImage and SetDot, and EscPosRaster turns it into the GS v
 * 0 bytes.
 */
#include "printers/escpos_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include "platform/win_ansi.h"

namespace zentil {
namespace {

// Monospaced faces with wide coverage, tried in order.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf",
};

struct JpegError {
  // The libjpeg manager is the first member, so the `info->err` pointer libjpeg passes back can be
  // cast to the whole JpegError to reach `jump`.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  // libjpeg's default error_exit ends the process; jumping back to the setjmp in ReadGrey turns
  // any decode error into a false return.
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Grey levels (0 black .. 255 white) of the JPEG, or false.
bool ReadGrey(const std::string& path, std::vector<uint8_t>* grey, int* width, int* height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // setjmp returns nonzero only when OnJpegError jumps here; the decoder and file are then
  // released.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Grayscale output gives one byte per pixel, which matches the row offset of `width` bytes used
  // below.
  info.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  // Filled white and sized width * height before the scanlines are read.
  grey->assign(static_cast<size_t>(*width) * *height, 255);
  while (info.output_scanline < info.output_height) {
    // Each scanline is decoded straight into its row of `grey`.
    JSAMPROW row = grey->data() + static_cast<size_t>(info.output_scanline) * *width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  // A zero width or height counts as failure.
  return *width > 0 && *height > 0;
}

}  // namespace

MonoImage BlankImage(int width, int height) {
  MonoImage image;
  image.width = width;
  image.height = height;
  // All bytes zero means an all-white image, since a set bit prints black.
  image.bits.assign(static_cast<size_t>(image.RowBytes()) * height, 0);
  return image;
}

std::string EscPosRaster(const MonoImage& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  int row_bytes = image.RowBytes();
  // GS v 0, a mode byte, then the width in bytes and the height in dots, each low byte first. A
  // 384-dot-wide image has 48 row bytes, sent as 0x30 0x00.
  std::string out = "\x1dv0";
  out.push_back('\0');  // normal density
  out.push_back(static_cast<char>(row_bytes & 0xFF));
  out.push_back(static_cast<char>(row_bytes >> 8));
  out.push_back(static_cast<char>(image.height & 0xFF));
  out.push_back(static_cast<char>(image.height >> 8));
  out.append(image.bits.begin(), image.bits.end());
  return out;
}

bool LoadJpegMono(const std::string& path, int max_width, MonoImage* image) {
  std::vector<uint8_t> grey;
  int width, height;
  // A non-positive width is refused before the file is opened.
  if (max_width <= 0 || !ReadGrey(path, &grey, &width, &height)) return false;
  // Never enlarged. Example: an 800 x 600 JPEG with max_width 384 gives 384 x 288. The long long
  // product avoids int overflow, and max(1) keeps a very wide, short image at least one row tall.
  int out_width = std::min(width, max_width);
  int out_height =
      std::max(1, static_cast<int>(static_cast<long long>(height) * out_width / width));
  // Nearest-neighbour scaling, then Floyd-Steinberg dithering on a float copy.
  std::vector<float> levels(static_cast<size_t>(out_width) * out_height);
  for (int y = 0; y < out_height; ++y) {
    for (int x = 0; x < out_width; ++x) {
      // Each output dot takes the source pixel at the floor of the scaled position: x = 1 of 384
      // from 800 reads column 2.
      int sx = static_cast<int>(static_cast<long long>(x) * width / out_width);
      int sy = static_cast<int>(static_cast<long long>(y) * height / out_height);
      levels[static_cast<size_t>(y) * out_width + x] = grey[static_cast<size_t>(sy) * width + sx];
    }
  }
  *image = BlankImage(out_width, out_height);
  for (int y = 0; y < out_height; ++y) {
    for (int x = 0; x < out_width; ++x) {
      float old_level = levels[static_cast<size_t>(y) * out_width + x];
      // Mid-grey 128 and above becomes white, anything below black.
      float new_level = old_level < 128 ? 0 : 255;
      if (new_level == 0) image->SetDot(x, y);
      // The rounding error goes to the right neighbour and to three below, in 7, 3, 5 and 1
      // sixteenths. Neighbours outside the image are dropped. Only dy 0 or 1 is used, so ny is
      // never negative and is not checked.
      float error = old_level - new_level;
      auto spread = [&](int dx, int dy, float share) {
        int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= out_width || ny >= out_height) return;
        levels[static_cast<size_t>(ny) * out_width + nx] += error * share;
      };
      spread(1, 0, 7 / 16.0f);
      spread(-1, 1, 3 / 16.0f);
      spread(0, 1, 5 / 16.0f);
      spread(1, 1, 1 / 16.0f);
    }
  }
  return true;
}

bool RenderTextLine(std::string_view utf8, int cell_width, int cell_height, MonoImage* image) {
  FT_Library library;
  // The unique_ptr frees the library on every return, including when no font opens.
  if (FT_Init_FreeType(&library) != 0) return false;
  std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> library_owner(library,
                                                                             FT_Done_FreeType);
  FT_Face face = nullptr;
  // The first font file that opens wins; `face` is reset after each failure so a failed attempt is
  // not mistaken for success.
  for (const char* file : kFontFiles) {
    if (FT_New_Face(library, file, 0, &face) == 0) break;
    face = nullptr;
  }
  if (face == nullptr) return false;
  // The em a little smaller than the cell, so ascenders and descenders fit.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(cell_height * 5 / 6));
  int baseline = cell_height * 4 / 5;
  size_t cells = 0;
  // One cell per UTF-8 sequence, so the image is cells * cell_width dots wide.
  for (size_t pos = 0; pos < utf8.size(); pos += Utf8CharLength(utf8.substr(pos))) ++cells;
  *image = BlankImage(static_cast<int>(cells) * cell_width, cell_height);
  size_t pos = 0;
  for (size_t cell = 0; cell < cells; ++cell) {
    size_t length;
    uint32_t code_point = Utf8CodePointAt(utf8.substr(pos), &length);
    pos += length;
    // Spaces and characters the font cannot load leave their cell blank but keep its width.
    if (code_point == ' ') continue;
    // FT_LOAD_TARGET_MONO renders one bit per pixel, leftmost in the high bit, which the test
    // below reads.
    if (FT_Load_Char(face, code_point, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
    FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    int left = static_cast<int>(cell) * cell_width +
               std::max(0, (cell_width - static_cast<int>(bitmap.width)) / 2);
    // bitmap_top is the height of the glyph's top row above the baseline.
    int top = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // `pitch` is the byte length of one bitmap row, which may be more than the width needs.
        const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
        if (!(line[column / 8] & (0x80 >> (column % 8)))) continue;
        int x = left + static_cast<int>(column);
        int y = top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= image->width || y >= image->height) continue;
        // Clipping on the right keeps a wide glyph from spilling into the next character's cell.
        if (x >= (static_cast<int>(cell) + 1) * cell_width) continue;  // stays in its cell
        image->SetDot(x, y);
      }
    }
  }
  // The face is released here, and the library by its owner on return.
  FT_Done_Face(face);
  return true;
}

}  // namespace zentil
