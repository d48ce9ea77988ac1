// The program's own PDF 1.4 writer: a Surface that writes each drawing
// operation into the file as it happens (one content stream per text run,
// line or image placement), so a document of any length keeps only offsets
// and resource names in memory. Nothing is compressed. Used by one thread.
#ifndef ZENTIL_PDF_PDF_WRITER_H_
#define ZENTIL_PDF_PDF_WRITER_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/jpeg_info.h"
#include "pdf/surface.h"
#include "platform/status.h"

namespace zentil {

// Page size in device units and the device resolution (72, 96, 150 or 600
// units per inch).
struct PdfPageFormat {
  int width = 595;
  int height = 842;
  int units_per_inch = 72;
};

// A4, Letter and Legal at `units_per_inch`; an unknown resolution gives the
// default format (A4 at 72 units per inch).
PdfPageFormat PdfFormatA4(int units_per_inch = 72);
PdfPageFormat PdfFormatLetter(int units_per_inch = 72);
PdfPageFormat PdfFormatLegal(int units_per_inch = 72);
// A page of `width_inches` by `height_inches` (a roll receipt).
PdfPageFormat PdfFormatInches(double width_inches, double height_inches, int units_per_inch = 72);

// The base font a family and face map to: "Helvetica" and "Arial" give the
// four Helvetica faces; other families are used as named.
std::string PdfBaseFont(const SurfaceFont& font);
// "/FNT_" and the base font with every character but digits and ASCII
// letters turned into "_"; empty for a name of 260 characters or more.
std::string PdfFontResourceName(std::string_view base_font);

class PdfWriter : public Surface {
 public:
  // Opens `path` and writes the header (and the scaling object when the
  // resolution is not 72). When the file cannot be opened the writer stays
  // inert and ok() is false. `producer` names the program in the document
  // information.
  PdfWriter(const std::string& path, const PdfPageFormat& format,
            std::string producer = "Zentil Point of Sale Software");
  ~PdfWriter() override;  // finishes the document
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // False when the file could not be opened or a write failed.
  bool ok() const { return opened_ && !failed_; }
  // Why not ok(): the file and the first system error.
  Status status() const;
  // Ends an open page, writes the closing objects and tables, patches the
  // page objects' parent and closes the file; the result is ok() then.
  bool Finish();

  int PageWidth() const override { return format_.width; }
  int PageHeight() const override { return format_.height; }
  int UnitsPerInch() const override { return format_.units_per_inch; }
  void BeginPage() override;
  void EndPage() override;
  void SetFont(const SurfaceFont& font) override;
  void SetFillColour(double red, double green, double blue) override;
  double MeasureText(std::string_view text) override;
  bool DrawText(double x, double y, std::string_view text, double angle_degrees = 0) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  bool DrawJpeg(const std::string& path, double x, double y, double width, double height) override;

  // Draws with the text's baseline at `baseline_y`, as PDF text is placed.
  bool DrawTextAtBaseline(double x, double baseline_y, std::string_view text,
                          double angle_degrees = 0);

  int page_count() const { return static_cast<int>(page_objects_.size()); }

 private:
  struct NamedObject {
    std::string name;
    int number;
  };

  void Write(std::string_view bytes);
  // Starts object `next_object_` at the current offset and returns its number.
  int BeginObject();
  void WritePlainObject(std::string_view dictionary);
  int WriteStreamObject(std::string_view dictionary, std::string_view data);
  // Writes a content stream for the open page and lists it in the contents.
  void WriteContent(std::string_view content);
  // The object of `base_font`, written on first use, and its page entry.
  const NamedObject& UseFont(const std::string& base_font);
  void AddPageResource(std::vector<std::string>& list, std::string entry);
  double FontEm() const;  // the current font's size in device units
  double Flip(double y) const { return format_.height - y; }

  // Marks the document failed, keeping the first cause.
  void Fail();

  std::FILE* file_ = nullptr;
  std::string path_;
  int error_ = 0;
  bool opened_ = false;
  bool failed_ = false;
  bool finished_ = false;
  PdfPageFormat format_;
  std::string producer_;
  int64_t offset_ = 0;
  int next_object_ = 1;
  bool has_scaling_ = false;
  std::vector<int64_t> object_offsets_;
  std::vector<int64_t> parent_placeholders_;
  std::vector<int> page_objects_;
  std::vector<NamedObject> fonts_;   // base font name, object
  std::vector<NamedObject> images_;  // source path, object
  std::vector<JpegInfo> image_info_;
  std::vector<std::string> image_names_;  // "/IMG_000001", ...
  int image_counter_ = 1;

  // The open page.
  bool page_open_ = false;
  std::vector<std::string> page_images_;
  std::vector<std::string> page_fonts_;
  std::vector<std::string> page_ext_g_states_;
  std::vector<std::string> page_patterns_;
  bool image_b_ = false;
  bool image_c_ = false;
  bool text_ = false;
  std::vector<int> contents_;

  // Graphics state.
  SurfaceFont font_;
  double red_ = 0, green_ = 0, blue_ = 0;
  bool fill_written_ = false;
  // Text runs are drawn at the normal width with no extra word spacing.
  static constexpr double kHorizontalScale = 1.0;
  static constexpr double kWordSpacing = 0;
  std::string scratch_;  // reused buffer for content text
};

}  // namespace zentil

#endif  // ZENTIL_PDF_PDF_WRITER_H_
