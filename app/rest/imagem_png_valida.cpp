#include "app/rest/imagem_png_valida.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace quenlo {

bool ImagemPNGValida(const std::string& arquivo) {
  try {
    // The format is fixed: a JPEG or GIF saved under a .png name is no PNG.
    QImageReader leitor(QString::fromStdString(arquivo), "png");
    leitor.setDecideFormatFromContent(false);
    leitor.setAutoDetectImageFormat(false);
    QImage imagem;
    if (!leitor.read(&imagem)) return false;
    return !imagem.isNull();
  } catch (...) {
    return false;
  }
}

}  // namespace quenlo
