#pragma once
// An RGB bitmap, three bytes per pixel, rows top to bottom.
#include <cstdint>
#include <vector>

namespace quenlo::platform::report {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Rgb fill = {255, 255, 255});

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Raises platform::Exception outside the bitmap.
  Rgb Pixel(int x, int y) const;
  void SetPixel(int x, int y, Rgb color);
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  std::size_t Offset(int x, int y) const;

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace quenlo::platform::report
