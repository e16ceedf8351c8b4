#pragma once
// A report page as a plain list of what is drawn on it: framed boxes, texts,
// bar codes and images, in report pixels (96 per inch) measured from the
// corner inside the page's margins. Building a page needs no printer and no
// Qt; the painter (report_output.h) draws it on a PDF file or a printer.
// Elements are drawn in list order, so a later element lies on top.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/report/bitmap.h"

namespace quenlo::platform::report {

inline constexpr double kPixelsPerInch = 96.0;
inline constexpr double kMillimetresPerInch = 25.4;
inline double MillimetresToPixels(double mm) { return mm * kPixelsPerInch / kMillimetresPerInch; }

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Color&, const Color&) = default;
};
inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kSilver{192, 192, 192};

struct Font {
  std::string family = "Arial";
  double pixelHeight = 9;
  bool bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class Align { Left, Center, Right };

// A rectangle drawn with a frame and no fill.
struct Box {
  Rect rect;
  double frameWidth = 1;
};

// Text inside a rectangle. One line unless `wordWrap`; a text with line
// breaks shows one line per break. `growsWithText` lets a wrapped text run
// below its rectangle instead of being cut.
struct Text {
  Rect rect;
  std::string text;  // UTF-8
  Font font;
  Align align = Align::Left;
  Color color = kBlack;
  bool wordWrap = false;
  bool growsWithText = false;
};

// Bars and spaces of a one-dimensional bar code, alternating and starting
// with a bar, each given in modules; drawn centred in `rect`, `module`
// pixels per module, full height.
struct BarCode {
  Rect rect;
  std::vector<int> pattern;
  double module = 1;
  std::string digits;  // what the bars encode, for reading the page back
};

// An image scaled into `rect` keeping its proportions, centred, with hard
// pixel edges (a QR code stays sharp).
struct Image {
  Rect rect;
  Bitmap bitmap;
};

using Element = std::variant<Box, Text, BarCode, Image>;

struct Page {
  double widthPixels = 794;   // A4 portrait at 96 per inch
  double heightPixels = 1123;
  double marginTopMm = 6, marginBottomMm = 6, marginLeftMm = 6, marginRightMm = 6;
  std::vector<Element> elements;

  template <typename E>
  E& Add(E element) {
    elements.emplace_back(std::move(element));
    return std::get<E>(elements.back());
  }
};

struct Document {
  std::string title;
  std::vector<Page> pages;
};

// The rectangles of the bars of `code`, in page pixels: centred in its
// rectangle, full height.
std::vector<Rect> BarRectangles(const BarCode& code);

}  // namespace quenlo::platform::report
