#pragma once
// The PIX QR Code of a guide as a bitmap: one pixel per module, dark modules
// black and light ones white, a one-module quiet zone around the symbol.
// Scaling to the printed size is left to the image that shows it.
#include <string>

#include "platform/report/bitmap.h"
#include "platform/report/qr_code.h"

namespace quenlo {

// Replaces `bitmap` with the symbol of `texto`. Raises platform::Exception
// when the text does not fit in a QR Code.
void PintarQRCode(const std::string& texto, platform::report::Bitmap& bitmap,
                  platform::report::QrEncoding encoding = platform::report::QrEncoding::Automatic);

}  // namespace quenlo
