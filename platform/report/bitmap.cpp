/*
 * Stores pixels as consecutive red, green and blue bytes, row after row, and checks every
 * coordinate through Offset before reading or writing. A width or height of 0 is allowed and gives
 * an empty bitmap.
 */
#include "platform/report/bitmap.h"

#include <string>

#include "platform/error.h"

namespace quenlo::platform::report {

Bitmap::Bitmap(int width, int height, Rgb fill) {
  if (width < 0 || height < 0) throw Exception("Tamanho de imagem inválido");
  width_ = width;
  height_ = height;
  bytes_.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int i = 0; i < width * height; ++i) {
    bytes_.push_back(fill.red);
    bytes_.push_back(fill.green);
    bytes_.push_back(fill.blue);
  }
}

std::size_t Bitmap::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw Exception("Ponto fora da imagem: " + std::to_string(x) + "," + std::to_string(y));
  // Row y starts y * width pixels in, three bytes each: in a 10-wide bitmap, (2,1) sits at (1 * 10
  // + 2) * 3 = 36.
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)) * 3;
}

Rgb Bitmap::Pixel(int x, int y) const {
  const std::size_t at = Offset(x, y);
  return Rgb{bytes_[at], bytes_[at + 1], bytes_[at + 2]};
}

void Bitmap::SetPixel(int x, int y, Rgb color) {
  const std::size_t at = Offset(x, y);
  bytes_[at] = color.red;
  bytes_[at + 1] = color.green;
  bytes_[at + 2] = color.blue;
}

}  // namespace quenlo::platform::report
