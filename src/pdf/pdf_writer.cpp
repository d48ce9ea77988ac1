/*
 * Writes a PDF 1.4 file while drawing happens: each object goes to disk as soon as it is built,
 * and only its byte offset is kept so that Finish can write the cross-reference table last.
 * Drawing calls open a page on demand, write one content stream each and note the fonts, images
 * and procedure sets they use; EndPage then writes the page object that names them. Page objects
 * need the page tree's number before that number exists, so each leaves a run of spaces that
 * Finish overwrites in place. Callers give device units from the top left.
 */
#include "pdf/pdf_writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pdf/helvetica_metrics.h"
#include "platform/clock.h"
#include "platform/win_ansi.h"

namespace zentil {
namespace {

// EndPage records where these spaces land in each page object, and Finish overwrites them with the
// page tree's number, so no later byte offset moves.
constexpr char kPlaceholder[] = "       ";  // room for the page tree's number
constexpr double kPi = 3.14159265358979323846;

// "%f": six digits after the point, whatever the process locale.
void AppendReal(std::string& out, double value) {
  char buffer[64];
  // Negative zero becomes 0 here, and a tiny negative such as -0.0000001 still rounds to
  // "-0.000000" and is replaced below, so both print as 0.000000; to_chars ignores the locale, so
  // the point is always a dot.
  if (value == 0) value = 0;  // no "-0.000000"
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  std::string_view text(buffer, result.ptr - buffer);
  if (text == "-0.000000") text = "0.000000";
  out.append(text);
}

void AppendInt(std::string& out, long long value) { out.append(std::to_string(value)); }

// Appends the reals separated by spaces, then " " and `op` and CR LF.
void AppendOp(std::string& out, std::initializer_list<double> values, std::string_view op) {
  for (double value : values) {
    AppendReal(out, value);
    out.push_back(' ');
  }
  out.append(op);
  out.append("\r\n");
}

bool IsHelveticaFamily(std::string_view family) {
  auto equals = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    return true;
  };
  return equals(family, "Helvetica") || equals(family, "Arial");
}

PdfPageFormat FormatOf(double width_inches, double height_inches, int units_per_inch) {
  if (units_per_inch != 72 && units_per_inch != 96 && units_per_inch != 150 &&
      units_per_inch != 600) {
    return PdfPageFormat{};
  }
  // Rounds to the nearest unit: Letter at 96 gives 816 by 1056, and A4 at 600 gives 4958.3, stored
  // as 4958.
  return PdfPageFormat{static_cast<int>(width_inches * units_per_inch + 0.5),
                       static_cast<int>(height_inches * units_per_inch + 0.5), units_per_inch};
}

}  // namespace

PdfPageFormat PdfFormatA4(int units_per_inch) {
  // A4 is given in points, 595 by 842, so at 72 units per inch it matches the default format
  // exactly.
  return FormatOf(595.0 / 72, 842.0 / 72, units_per_inch);
}
PdfPageFormat PdfFormatLetter(int units_per_inch) { return FormatOf(8.5, 11, units_per_inch); }
PdfPageFormat PdfFormatLegal(int units_per_inch) { return FormatOf(8.5, 14, units_per_inch); }
PdfPageFormat PdfFormatInches(double width_inches, double height_inches, int units_per_inch) {
  return FormatOf(width_inches, height_inches, units_per_inch);
}

std::string PdfBaseFont(const SurfaceFont& font) {
  if (!IsHelveticaFamily(font.family)) return font.family;
  if (font.bold && font.italic) return "Helvetica-BoldOblique";
  if (font.bold) return "Helvetica-Bold";
  if (font.italic) return "Helvetica-Oblique";
  return "Helvetica";
}

std::string PdfFontResourceName(std::string_view base_font) {
  std::string name = "/FNT_";
  if (name.size() + base_font.size() >= 260) return "";
  for (char c : base_font) {
    bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    name.push_back(keep ? c : '_');
  }
  return name;
}

PdfWriter::PdfWriter(const std::string& path, const PdfPageFormat& format, std::string producer)
    : format_(format), producer_(std::move(producer)) {
  // A zero or negative resolution would divide by zero in the scale below and in EndPage, so the
  // whole format falls back to the default.
  if (format_.units_per_inch <= 0) format_ = PdfPageFormat{};
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    // errno is kept for status(); opened_ stays false and file_ stays null, so drawing calls and
    // Finish return early.
    error_ = errno;
    return;
  }
  opened_ = true;
  Write("%PDF-1.4\r\n%??\r\n");
  if (format_.units_per_inch != 72) {
    // Every page's contents start with this stream, so the pages are drawn in
    // device units.
    double scale = 72.0 / format_.units_per_inch;
    // This object is written before any other, so it is always object 1, which EndPage lists first
    // on every page that has contents; at 600 units per inch the scale is 0.12, so 600 device
    // units become 72 points.
    std::string data;
    AppendReal(data, scale);
    data.append(" 0 0 ");
    AppendReal(data, scale);
    data.append(" 0 0 cm\r\nq");
    std::string text = "<</Length " + std::to_string(data.size()) + ">>\r\nstream\r\n";
    text += data;
    text += "\r\nendstream";
    WritePlainObject(text);
    has_scaling_ = true;
  }
}

PdfWriter::~PdfWriter() { Finish(); }

void PdfWriter::Fail() {
  if (!failed_) error_ = errno;
  failed_ = true;
}

Status PdfWriter::status() const {
  if (ok()) return Status();
  // error_ stays 0 when errno was 0 at the first failure, and EIO is reported then.
  return Status::FileError(path_, error_ != 0 ? error_ : EIO);
}

void PdfWriter::Write(std::string_view bytes) {
  if (file_ == nullptr || failed_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
  offset_ += static_cast<int64_t>(bytes.size());
}

int PdfWriter::BeginObject() {
  // Numbers start at 1 and every object passes through here in order, so object n's offset sits at
  // index n - 1, which is the order the xref table in Finish relies on.
  object_offsets_.push_back(offset_);
  int number = next_object_++;
  Write(std::to_string(number) + " 0 obj");
  return number;
}

void PdfWriter::WritePlainObject(std::string_view dictionary) {
  BeginObject();
  Write(dictionary);
  Write("\r\nendobj\r\n");
}

int PdfWriter::WriteStreamObject(std::string_view dictionary, std::string_view data) {
  int number = BeginObject();
  Write(dictionary);
  Write("\r\nstream\r\n");
  Write(data);
  Write("\r\nendstream\r\nendobj\r\n");
  return number;
}

void PdfWriter::WriteContent(std::string_view content) {
  std::string dictionary = "<</Length " + std::to_string(content.size()) + ">>";
  contents_.push_back(WriteStreamObject(dictionary, content));
}

void PdfWriter::AddPageResource(std::vector<std::string>& list, std::string entry) {
  // Duplicates are dropped, so a font used by many text runs is listed once per page.
  for (const std::string& existing : list) {
    if (existing == entry) return;
  }
  list.push_back(std::move(entry));
}

const PdfWriter::NamedObject& PdfWriter::UseFont(const std::string& base_font) {
  for (const NamedObject& font : fonts_) {
    if (font.name == base_font) return font;
  }
  std::string dictionary;
  // These two fonts carry their own built-in encodings, so no /Encoding is given; Helvetica names
  // are standard Type1 fonts, and any other name becomes a TrueType font that is referred to by
  // name only.
  if (base_font == "Symbol" || base_font == "ZapfDingbats") {
    dictionary = "<</Type /Font /BaseFont /" + base_font + " /Subtype /Type1 >>";
  } else if (base_font.rfind("Helvetica", 0) == 0) {
    dictionary =
        "<</Type /Font /BaseFont /" + base_font + " /Subtype /Type1 /Encoding /WinAnsiEncoding>>";
  } else {
    dictionary = "<</Type /Font /BaseFont /" + base_font +
                 " /Subtype /TrueType /Encoding /WinAnsiEncoding>>";
  }
  int number = next_object_;
  WritePlainObject(dictionary);
  fonts_.push_back({base_font, number});
  return fonts_.back();
}

void PdfWriter::BeginPage() {
  // Repeat calls while a page is open do nothing, so each drawing call can open a page implicitly.
  if (page_open_ || file_ == nullptr) return;
  page_open_ = true;
  page_images_.clear();
  page_fonts_.clear();
  page_ext_g_states_.clear();
  page_patterns_.clear();
  image_b_ = image_c_ = text_ = false;
  contents_.clear();
  // The font returns to the default on every new page, so the caller sets it again; fill_written_
  // is cleared because each page's content starts in the default graphics state.
  font_ = SurfaceFont{};
  fill_written_ = false;
}

void PdfWriter::EndPage() {
  if (!page_open_) return;
  page_open_ = false;
  std::string dictionary = "<</Type/Page /Parent ";
  // The byte position of the placeholder is the object's start, plus the number's digits, " 0 obj"
  // and the dictionary so far; offset 1000 and object 12 give 1000 + 2 + 6 + 21 = 1029.
  int64_t placeholder = offset_ + static_cast<int64_t>(std::to_string(next_object_).size()) +
                        static_cast<int64_t>(std::strlen(" 0 obj")) +
                        static_cast<int64_t>(dictionary.size());
  dictionary += kPlaceholder;
  dictionary += " 0 R /MediaBox [0 0 ";
  double to_points = 72.0 / format_.units_per_inch;
  // MediaBox is in points: 4958 units at 600 per inch is 594.96, and adding 0.5 before truncating
  // gives 595.
  AppendInt(dictionary, static_cast<long long>(format_.width * to_points + 0.5));
  dictionary += ' ';
  AppendInt(dictionary, static_cast<long long>(format_.height * to_points + 0.5));
  dictionary += "] ";
  dictionary += "/Group <</Type /Group /S /Transparency /CS /DeviceRGB>> ";
  dictionary += "/Resources <<";
  dictionary += "/ProcSet [/PDF ";
  if (image_b_) dictionary += "/ImageB ";
  if (image_c_) dictionary += "/ImageC ";
  if (text_) dictionary += "/Text ";
  dictionary += "] ";
  auto append_list = [&dictionary](const char* head, const std::vector<std::string>& list) {
    if (list.empty()) return;
    dictionary += head;
    for (const std::string& entry : list) dictionary += " " + entry + " ";
    dictionary += ">> ";
  };
  append_list("/XObject <<", page_images_);
  append_list("/Font <<", page_fonts_);
  append_list("/ExtGState <<", page_ext_g_states_);
  append_list("/Pattern <<", page_patterns_);
  dictionary += ">> ";
  if (!contents_.empty()) {
    dictionary += "/Contents [";
    // The shared scaling stream comes first, so the page's own streams draw in device units.
    if (has_scaling_) dictionary += " 1 0 R ";
    for (int content : contents_) dictionary += " " + std::to_string(content) + " 0 R ";
    dictionary += "] ";
  }
  dictionary += " >> ";
  // The placeholder offset and the page's number, the one the WritePlainObject call below will
  // give it, are kept for Finish.
  parent_placeholders_.push_back(placeholder);
  page_objects_.push_back(next_object_);
  WritePlainObject(dictionary);
}

void PdfWriter::SetFont(const SurfaceFont& font) { font_ = font; }

void PdfWriter::SetFillColour(double red, double green, double blue) {
  if (red != red_ || green != green_ || blue != blue_) fill_written_ = false;
  red_ = red;
  green_ = green;
  blue_ = blue;
}

double PdfWriter::FontEm() const { return font_.size_points * format_.units_per_inch / 72.0; }

double PdfWriter::MeasureText(std::string_view text) {
  std::string bytes = ToWinAnsi(text);
  // Families other than Helvetica and Arial are measured as if every byte were 600 thousandths
  // wide; 5 bytes at 10 points and 72 units per inch give 30 units.
  double thousandths = IsHelveticaFamily(font_.family)
                           ? HelveticaWidth(bytes, font_.bold, font_.italic)
                           : 600.0 * static_cast<double>(bytes.size());
  return thousandths * 0.001 * FontEm() * kHorizontalScale;
}

bool PdfWriter::DrawText(double x, double y, std::string_view text, double angle_degrees) {
  // The caller gives the top of the text; PDF places its baseline, one
  // ascent lower along the rotated vertical.
  double radians = angle_degrees * kPi / 180.0;
  // At 0 degrees the baseline lies one ascent below y with x unchanged; at 90 degrees the whole
  // offset goes to x.
  double ascent = kTextAscent * FontEm();
  return DrawTextAtBaseline(x + ascent * std::sin(radians), y + ascent * std::cos(radians), text,
                            angle_degrees);
}

bool PdfWriter::DrawTextAtBaseline(double x, double baseline_y, std::string_view text,
                                   double angle_degrees) {
  // Empty text writes nothing and returns false, and no page is opened for it.
  if (text.empty() || file_ == nullptr) return false;
  BeginPage();
  std::string bytes = ToWinAnsi(text);
  const NamedObject& font = UseFont(PdfBaseFont(font_));
  std::string resource = PdfFontResourceName(font.name);
  AddPageResource(page_fonts_, resource + " " + std::to_string(font.number) + " 0 R");
  text_ = true;

  double em = FontEm();
  double pdf_y = Flip(baseline_y);
  bool rotated = angle_degrees != 0;
  double radians = angle_degrees * kPi / 180.0;
  double cos_a = std::cos(radians), sin_a = std::sin(radians);

  std::string& content = scratch_;
  content.clear();
  // A page's content streams run as one sequence, so the colour stays set for later runs on the
  // page until SetFillColour changes it.
  if (!fill_written_) {
    AppendOp(content, {red_, green_, blue_}, "rg");
    fill_written_ = true;
  }
  // The underline is stroked 0.1 em below the baseline, 0.05 em wide, in the fill colour; q and Q
  // keep its width, stroke colour and rotation from reaching later drawing.
  if (font_.underline) {
    double width = MeasureText(text);
    double drop = em * 0.1;
    content += "q\r\n";
    // When the text is rotated, the origin moves to the text's start and turns with it, so the
    // line runs from (0, -drop) along the rotated axis.
    if (rotated) AppendOp(content, {cos_a, sin_a, -sin_a, cos_a, x, pdf_y}, "cm");
    AppendOp(content, {em * 0.05}, "w");
    if (rotated) {
      AppendOp(content, {0, -drop}, "m");
      AppendOp(content, {width, -drop}, "l");
    } else {
      AppendOp(content, {x, pdf_y - drop}, "m");
      AppendOp(content, {x + width, pdf_y - drop}, "l");
    }
    AppendOp(content, {red_, green_, blue_}, "RG");
    content += "S\r\nQ\r\n";
  }
  content += "BT\r\n";
  content += resource;
  content += ' ';
  AppendReal(content, em);
  content += " Tf ";
  AppendReal(content, kHorizontalScale * 100);
  content += " Tz ";
  AppendReal(content, kWordSpacing);
  content += " Tw\r\n";
  if (rotated) {
    AppendOp(content, {cos_a, sin_a, -sin_a, cos_a, x, pdf_y}, "Tm");
    AppendOp(content, {0, 0}, "Td");
  } else {
    AppendOp(content, {x, pdf_y}, "Td");
  }
  content += '(';
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') content += '\\';
    content += c;
  }
  content += ") Tj \r \nET\r\n";
  WriteContent(content);
  return true;
}

void PdfWriter::DrawLine(double x1, double y1, double x2, double y2) {
  if (file_ == nullptr) return;
  BeginPage();
  std::string& content = scratch_;
  content.clear();
  AppendOp(content, {x1, Flip(y1)}, "m");
  AppendOp(content, {x2, Flip(y2)}, "l");
  content += "S\r\n";
  WriteContent(content);
}

bool PdfWriter::DrawJpeg(const std::string& path, double x, double y, double width, double height) {
  if (file_ == nullptr) return false;
  // Each path is embedded once per document, and later placements on any page reuse its object and
  // name.
  size_t index = 0;
  while (index < images_.size() && images_[index].name != path) ++index;
  if (index == images_.size()) {
    JpegInfo info;
    if (!ReadJpegInfo(path, &info)) return false;
    std::FILE* source = std::fopen(path.c_str(), "rb");
    if (source == nullptr) return false;
    BeginPage();
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%.6d", image_counter_++);
    int number = BeginObject();
    // The JPEG bytes are copied unchanged under DCTDecode, so the stream length is the file size;
    // one component is taken as grey, and any other count as RGB.
    std::string dictionary =
        "<</Type /XObject /Subtype /Image /Width " + std::to_string(info.width) + " /Height " +
        std::to_string(info.height) + " /ColorSpace " +
        (info.components == 1 ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8 /Length " +
        std::to_string(info.file_size) + " /Filter /DCTDecode>>";
    Write(dictionary);
    Write("\r\nstream\r\n");
    // Copied in pieces, so a large logo never sits in memory whole; exactly
    // the measured length is copied even if the file grew meanwhile.
    char buffer[65536];
    int64_t left = info.file_size;
    while (left > 0) {
      size_t want = static_cast<size_t>(std::min<int64_t>(left, sizeof buffer));
      size_t got = std::fread(buffer, 1, want, source);
      // A file shorter than its measured size marks the document failed, because the stream would
      // not match its /Length.
      if (got == 0) {
        Fail();
        break;
      }
      Write(std::string_view(buffer, got));
      left -= static_cast<int64_t>(got);
    }
    std::fclose(source);
    Write("\r\nendstream\r\nendobj\r\n");
    images_.push_back({path, number});
    image_info_.push_back(info);
    image_names_.push_back(name);
  }
  BeginPage();
  const JpegInfo& info = image_info_[index];
  // A zero width or height takes the image's pixel count as device units.
  if (width == 0) width = info.width;
  if (height == 0) height = info.height;
  const std::string& name = image_names_[index];
  AddPageResource(page_images_, name + " " + std::to_string(images_[index].number) + " 0 R");
  if (info.components == 1) {
    image_b_ = true;
  } else {
    image_c_ = true;
  }
  auto round = [](double v) { return static_cast<long long>(std::lround(v)); };
  std::string& content = scratch_;
  content.clear();
  content += "q\r\n1 0 0 1 ";
  AppendInt(content, round(x));
  content += ' ';
  // PDF places an image by its bottom-left corner: page height 842, y 50 and height 54 give 738.
  AppendInt(content, round(format_.height - y - height));
  content += " cm\r\n";
  AppendInt(content, round(width));
  content += " 0 0 ";
  AppendInt(content, round(height));
  content += " 0 0 cm\r\n" + name + " Do\r\nQ\r\n";
  WriteContent(content);
  return true;
}

bool PdfWriter::Finish() {
  if (finished_) return opened_ && !failed_;
  if (file_ == nullptr) return false;
  finished_ = true;
  EndPage();

  int page_tree = next_object_;
  std::string tree = "<</Type/Pages /Count " + std::to_string(page_objects_.size());
  if (!page_objects_.empty()) {
    tree += " /Kids [";
    for (int page : page_objects_) tree += std::to_string(page) + " 0 R ";
    tree += "]>>";
  } else {
    tree += " >>";
  }
  WritePlainObject(tree);

  // The date takes the "D:" form with year through seconds, then the UTC offset as signed hours
  // and minutes; 210 minutes behind UTC gives -03'30'.
  std::tm local = LocalTime(CurrentClock().Now());
  long offset_minutes = local.tm_gmtoff / 60;
  char date[64];
  std::snprintf(date, sizeof date, "D:%.4d%.2d%.2d%.2d%.2d%.2d%+.2ld'%.2ld'", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset_minutes / 60, std::labs(offset_minutes % 60));
  int information = next_object_;
  WritePlainObject("<</Producer(" + producer_ + ")/CreationDate(" + date + ")/ModDate(" + date +
                   ")>>");
  int catalogue = next_object_;
  WritePlainObject("<</Type/Catalog /Pages " + std::to_string(page_tree) + " 0 R>>");

  // Each xref entry is 20 bytes: a 10-digit offset, generation 00000, "n" and CR LF. The leading
  // entry is the free object 0.
  int64_t xref = offset_;
  std::string table =
      "xref\r\n0 " + std::to_string(object_offsets_.size() + 1) + "\r\n0000000000 65535 f\r\n";
  Write(table);
  for (int64_t object_offset : object_offsets_) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%.10lld 00000 n\r\n",
                  static_cast<long long>(object_offset));
    Write(entry);
  }
  Write("trailer\r\n<</Size " + std::to_string(object_offsets_.size() + 1) + " /Root " +
        std::to_string(catalogue) + " 0 R /Info " + std::to_string(information) +
        " 0 R>>\r\nstartxref\r\n" + std::to_string(xref) + "\r\n%%EOF\r\n");

  // The number is padded with spaces to five characters and written over each page's placeholder,
  // so page tree 42 writes "42   ". The file was opened for writing, so seeking back overwrites
  // bytes in place.
  std::string number = std::to_string(page_tree);
  if (number.size() < 5) number.resize(5, ' ');
  for (int64_t placeholder : parent_placeholders_) {
    if (std::fseek(file_, static_cast<long>(placeholder), SEEK_SET) != 0 ||
        std::fwrite(number.data(), 1, number.size(), file_) != number.size()) {
      Fail();
    }
  }
  // A close error also fails the document, since buffered data may not have reached the file.
  if (std::fclose(file_) != 0) Fail();
  file_ = nullptr;
  return !failed_;
}

}  // namespace zentil
