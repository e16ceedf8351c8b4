/*
 * Encodes an 8 by 6 image of a single colour with Qt's image writers into in-memory PNG or JPEG
 * bytes, giving the tests real files of each format.
 */
#include "tests/app/rest/png_de_teste.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace quenlo::testing {
namespace {

std::string Codifica(const char* formato) {
  QImage imagem(8, 6, QImage::Format_RGB32);
  imagem.fill(qRgb(200, 40, 90));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  imagem.save(&buffer, formato);
  return bytes.toStdString();
}

}  // namespace

std::string PngDeTeste() { return Codifica("PNG"); }
std::string JpegDeTeste() { return Codifica("JPG"); }

}  // namespace quenlo::testing
