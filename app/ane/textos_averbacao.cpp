/*
 * Turns date-times and numbers into the texts the endorsement routines show and store, and reads a
 * text file into lines that each end in CR LF. The file reader takes the encoding from a
 * byte-order mark. It decodes UTF-16 through the local converter and hands unmarked bytes to
 * TextoDoDocumento. A single loop then rewrites every line ending.
 */
#include "app/ane/textos_averbacao.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/cp1252.h"
#include "services/ane/texto_documento_ane.h"

namespace quenlo {

std::string DataHoraComoTexto(platform::DateTime dataHora) {
  if (dataHora.IsZero()) return {};
  const platform::DateParts p = dataHora.Parts();
  // Only an exact midnight, with every part including the milliseconds at zero, drops the time; a
  // value 1 ms after midnight still prints "00:00:00".
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) return dataHora.Format("dd/mm/yyyy");
  return dataHora.Format("dd/mm/yyyy hh:nn:ss");
}

std::string NumeroGeralComoTexto(double valor) {
  // Non-finite values never reach snprintf, so the output is fixed to NAN, INF or -INF.
  if (!std::isfinite(valor)) return std::isnan(valor) ? "NAN" : (valor > 0 ? "INF" : "-INF");
  char buffer[64];
  // %.15G keeps up to 15 significant digits and drops trailing zeros, so 1234.5 gives "1234.5" and
  // then "1234,5"; an exponent of 15 or more switches to exponent form, so 1e20 gives "1E+20".
  std::snprintf(buffer, sizeof buffer, "%.15G", valor);
  std::string texto = buffer;
  for (char& c : texto)
    if (c == '.') c = ',';
  return texto;
}

namespace {

std::string Utf16ParaUtf8(std::string_view bytes, bool bigEndian) {
  std::string saida;
  // Two bytes make one code unit; an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    char32_t unidade = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. An unpaired surrogate is appended as it stands.
    if (unidade >= 0xD800 && unidade < 0xDC00 && i + 3 < bytes.size()) {
      const auto c0 = static_cast<unsigned char>(bytes[i + 2]), c1 = static_cast<unsigned char>(bytes[i + 3]);
      const char32_t baixa = bigEndian ? (c0 << 8 | c1) : (c1 << 8 | c0);
      if (baixa >= 0xDC00 && baixa < 0xE000) {
        unidade = 0x10000 + ((unidade - 0xD800) << 10) + (baixa - 0xDC00);
        i += 2;
      }
    }
    platform::AppendUtf8(saida, unidade);
  }
  return saida;
}

}  // namespace

std::string LeArquivoTextoComoLinhas(std::string_view caminho) {
  const std::string nativo = platform::ResolveCase(platform::ToNativePath(caminho));
  std::ifstream arquivo(nativo, std::ios::binary);
  if (!arquivo) throw platform::Exception("Não foi possível ler o arquivo " + std::string(caminho));
  const std::string bytes{std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
  std::string texto;
  const std::string_view b(bytes);
  // substr clamps to the view's size, so files shorter than a mark compare unequal instead of
  // throwing.
  if (b.substr(0, 3) == "\xEF\xBB\xBF")
    texto = b.substr(3);
  else if (b.substr(0, 2) == "\xFF\xFE")
    texto = Utf16ParaUtf8(b.substr(2), false);
  else if (b.substr(0, 2) == "\xFE\xFF")
    texto = Utf16ParaUtf8(b.substr(2), true);
  else
    texto = TextoDoDocumento(b);

  // Lines end at CR LF, LF or CR alone; each one gets CR LF back.
  std::string saida;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find_first_of("\r\n", inicio);
    if (fim == std::string::npos) fim = texto.size();
    saida.append(texto, inicio, fim - inicio).append("\r\n");
    // CR LF is consumed as one ending, while a lone CR or LF each ends its own line: "a\r\n\nb"
    // becomes "a\r\n\r\nb\r\n". Empty text leaves the loop unrun and the result empty.
    if (fim < texto.size() && texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n') ++fim;
    inicio = fim + 1;
  }
  return saida;
}

std::string PastaComDelimitador(std::string_view pasta) {
  std::string texto(pasta);
  // An empty folder becomes "\", and a folder already ending in either slash is kept as is.
  if (texto.empty() || (texto.back() != '\\' && texto.back() != '/')) texto += '\\';
  return texto;
}

}  // namespace quenlo
