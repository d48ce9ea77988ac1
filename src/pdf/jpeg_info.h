// The size and colour components of a JPEG file, read from its own frame
// header, for placing logos. Any thread.
#ifndef ZENTIL_PDF_JPEG_INFO_H_
#define ZENTIL_PDF_JPEG_INFO_H_

#include <cstdint>
#include <string>

namespace zentil {

struct JpegInfo {
  int width = 0;
  int height = 0;
  int components = 0;
  int64_t file_size = 0;
};
// False when the file is missing or not a JPEG with a frame header.
bool ReadJpegInfo(const std::string& path, JpegInfo* info);

}  // namespace zentil

#endif  // ZENTIL_PDF_JPEG_INFO_H_
