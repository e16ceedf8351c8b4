/*
 * Paints a text's QR matrix one pixel per module, black on white.
 */
#include "services/gnre/pintar_qrcode.h"

namespace quenlo {

void PintarQRCode(const std::string& texto, platform::report::Bitmap& bitmap,
                  platform::report::QrEncoding encoding) {
  using namespace platform::report;
  const QrMatrix matriz = EncodeQrCode(texto, encoding, 1);
  Bitmap pintura(matriz.Size(), matriz.Size(), Rgb{255, 255, 255});
  for (int y = 0; y < matriz.Size(); ++y)
    for (int x = 0; x < matriz.Size(); ++x)
      if (matriz.Dark(x, y)) pintura.SetPixel(x, y, Rgb{0, 0, 0});
  // Assigned last, so an encoding that raises leaves the caller's bitmap unchanged.
  bitmap = std::move(pintura);
}

}  // namespace quenlo
