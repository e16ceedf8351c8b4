/*
 * Encodes text with libqrencode and copies the symbol into a QrMatrix with a light border. The
 * encoder's result is owned by a unique_ptr calling QRcode_free, so it is released also when a
 * later step throws.
 */
#include "platform/report/qr_code.h"

#include <qrencode.h>

#include <memory>
#include <string>

#include "platform/error.h"

namespace quenlo::platform::report {
namespace {

struct QrCodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

QrMatrix EncodeQrCode(std::string_view text, QrEncoding encoding, int quietZone) {
  if (text.empty()) throw Exception("QR Code sem conteúdo");
  // A negative quiet zone is treated as none.
  if (quietZone < 0) quietZone = 0;
  const std::string data(text);
  // A text with a NUL byte can only travel as bytes.
  const bool asBytes =
      encoding == QrEncoding::Bytes || data.find('\0') != std::string::npos;
  std::unique_ptr<QRcode, QrCodeDeleter> code(
      asBytes ? QRcode_encodeData(static_cast<int>(data.size()),
                                  reinterpret_cast<const unsigned char*>(data.data()), 0,
                                  QR_ECLEVEL_L)
              : QRcode_encodeString(data.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
  // A null result is reported as too large, whatever the encoder's reason.
  if (!code) throw Exception("Texto grande demais para um QR Code");

  const int symbol = code->width;
  // A 21-module version 1 symbol with quiet zone 1 gives 23 modules per side.
  const int size = symbol + 2 * quietZone;
  std::vector<bool> dark(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), false);
  for (int y = 0; y < symbol; ++y)
    for (int x = 0; x < symbol; ++x)
      if (code->data[y * symbol + x] & 1)
        dark[static_cast<std::size_t>(y + quietZone) * static_cast<std::size_t>(size) +
             static_cast<std::size_t>(x + quietZone)] = true;
  return QrMatrix(size, std::move(dark));
}

}  // namespace quenlo::platform::report
