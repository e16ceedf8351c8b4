/*
 * Prepares reply XML for saving and display. ParteSeguraDeNomeArquivo filters the pieces of the
 * file name, XmlRespostaComDeclaracao ensures a UTF-8 declaration, GravaXmlResposta joins both
 * into a file in the folder, and XmlIndentado reformats the text for reading.
 */
#include "app/resposta_xml.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <fstream>

#include "platform/error.h"
#include "platform/path/path.h"

namespace quenlo {
namespace {

constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The first `count` characters (UTF-8 code points) of a text.
std::string_view Inicio(std::string_view texto, int count) {
  std::size_t at = 0;
  for (int n = 0; n < count && at < texto.size(); ++n) {
    // Each step passes one lead byte and then every continuation byte (10xxxxxx), so a cut never
    // splits a character; "ção" with count 2 gives "çã".
    ++at;
    while (at < texto.size() && (static_cast<unsigned char>(texto[at]) & 0xC0) == 0x80) ++at;
  }
  return texto.substr(0, at);
}

std::string Minusculas(std::string_view texto) {
  std::string saida(texto);
  // Only ASCII letters change, so the bytes of UTF-8 sequences stay intact.
  for (char& c : saida)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return saida;
}

}  // namespace

std::string ParteSeguraDeNomeArquivo(std::string_view texto) {
  std::string saida;
  for (char c : texto) {
    const bool segura = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_';
    if (segura) saida += c;
  }
  // Dots alone could still name the folder or its parent.
  if (saida.find_first_not_of('.') == std::string::npos) saida.clear();
  return saida;
}

std::string XmlRespostaComDeclaracao(std::string_view retWS) {
  const std::string inicio = Minusculas(Inicio(retWS, 50));
  const std::size_t encoding = inicio.find("encoding");
  // "utf-8" is sought only after the end of "encoding", whose length is 8, within the lowercased
  // first 50 characters.
  if (encoding != std::string::npos && inicio.find("utf-8", encoding + 8) != std::string::npos)
    return std::string(retWS);

  std::string_view corpo = retWS;
  const std::size_t primeiro = corpo.find_first_not_of(" \t\r\n");
  // An existing declaration is dropped up to its "?>", with any blanks before it; without one, the
  // body is kept whole, leading blanks included.
  if (primeiro != std::string_view::npos && corpo.substr(primeiro, 5) == "<?xml") {
    const std::size_t fim = corpo.find("?>", primeiro);
    if (fim != std::string_view::npos) corpo.remove_prefix(fim + 2);
  }
  return std::string(kDeclaracao) + std::string(corpo);
}

std::string GravaXmlResposta(std::string_view pasta, std::string_view protocolo, std::string_view arqResp,
                             std::string_view retWS, platform::DateTime agora) {
  // A protocol "A/1" contributes "A1", so a slash or other unsafe character never reaches the
  // path.
  const std::string nome = agora.Format("yyyymmddhhnnss") + "_" + ParteSeguraDeNomeArquivo(protocolo) + "-" +
                           ParteSeguraDeNomeArquivo(arqResp) + ".xml";
  const std::string caminho =
      platform::JoinPath(platform::ResolveCase(platform::ToNativePath(pasta)), nome);
  const std::string conteudo = XmlRespostaComDeclaracao(retWS);
  // Binary mode writes the bytes without line-ending translation, and trunc replaces an earlier
  // file of the same name.
  std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
  arquivo.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  arquivo.close();
  // The stream is tested after close, so a failed flush also raises.
  if (!arquivo) throw platform::Exception("Não foi possível gravar o arquivo " + caminho);
  return caminho;
}

std::string XmlIndentado(std::string_view xml) {
  QXmlStreamReader leitor(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  QByteArray saida;
  QXmlStreamWriter escritor(&saida);
  escritor.setAutoFormatting(true);
  escritor.setAutoFormattingIndent(2);
  while (!leitor.atEnd()) {
    leitor.readNext();
    // On any parse error the original text is returned, and the partial output is discarded.
    if (leitor.hasError()) return std::string(xml);
    // Whitespace-only text is skipped so that auto formatting alone decides line breaks and
    // indentation.
    if (leitor.tokenType() == QXmlStreamReader::Characters && leitor.isWhitespace()) continue;
    escritor.writeCurrentToken(leitor);
  }
  return saida.toStdString();
}

}  // namespace quenlo
