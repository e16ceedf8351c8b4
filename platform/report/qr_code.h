#pragma once
// QR Code symbols (ISO/IEC 18004) from libqrencode, as a square matrix of
// modules with a light quiet zone around the symbol.
#include <string_view>
#include <vector>

namespace quenlo::platform::report {

// How the text becomes the symbol's data: Automatic lets the encoder mix
// numeric, alphanumeric and byte segments; Bytes keeps every byte as it is.
enum class QrEncoding { Automatic = 0, Bytes = 1 };

class QrMatrix {
 public:
  QrMatrix() = default;
  QrMatrix(int size, std::vector<bool> dark) : size_(size), dark_(std::move(dark)) {}

  // Modules per side, quiet zone included.
  int Size() const { return size_; }
  bool Dark(int x, int y) const {
    return dark_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) +
                 static_cast<std::size_t>(x)];
  }

 private:
  int size_ = 0;
  std::vector<bool> dark_;
};

// The symbol of `text` (smallest version, error correction level L) with
// `quietZone` light modules on every side. Raises platform::Exception when the
// text does not fit in a symbol or is empty.
QrMatrix EncodeQrCode(std::string_view text, QrEncoding encoding = QrEncoding::Automatic,
                      int quietZone = 1);

}  // namespace quenlo::platform::report
