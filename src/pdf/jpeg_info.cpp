/*
 * Finds a JPEG's first frame header by walking its segments, reads the height, width and component
 * count there, and adds the whole file's size, which a PDF needs to embed the file unchanged.
 */
#include "pdf/jpeg_info.h"

#include <cstdio>

namespace zentil {

bool ReadJpegInfo(const std::string& path, JpegInfo* info) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool found = false;
  unsigned char marker[4];
  if (std::fread(marker, 1, 2, file) == 2 && marker[0] == 0xFF && marker[1] == 0xD8) {
    // Walk the segments up to the first frame header (SOF0..SOF15 but DHT,
    // JPG and DAC), which holds the size and the number of components.
    while (std::fread(marker, 1, 2, file) == 2) {
      if (marker[0] != 0xFF) break;
      unsigned char type = marker[1];
      if (type == 0xFF) {  // fill byte
        // Fill bytes may pad a marker, and stepping back one byte makes this 0xFF the first byte
        // of the next pair: FF FF C0 is read as FF FF, then FF C0.
        std::fseek(file, -1, SEEK_CUR);
        continue;
      }
      if (type == 0xD8 || type == 0x01 || (type >= 0xD0 && type <= 0xD7)) continue;
      if (type == 0xD9 || type == 0xDA) break;
      unsigned char length_bytes[2];
      if (std::fread(length_bytes, 1, 2, file) != 2) break;
      int length = (length_bytes[0] << 8) | length_bytes[1];
      if (length < 2) break;
      if (type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC) {
        unsigned char frame[6];
        if (std::fread(frame, 1, 6, file) != 6) break;
        // After the precision byte come the big-endian height and width, then the component count;
        // 08 01 E0 02 80 03 gives 480 high, 640 wide and 3 components.
        info->height = (frame[1] << 8) | frame[2];
        info->width = (frame[3] << 8) | frame[4];
        info->components = frame[5];
        found = info->width > 0 && info->height > 0 && info->components > 0;
        break;
      }
      // The length counts its own two bytes, so length - 2 skips the rest of the segment.
      if (std::fseek(file, length - 2, SEEK_CUR) != 0) break;
    }
  }
  if (found && std::fseek(file, 0, SEEK_END) == 0) {
    info->file_size = std::ftell(file);
  } else {
    found = false;
  }
  std::fclose(file);
  return found;
}

}  // namespace zentil
