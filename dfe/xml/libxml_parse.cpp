/*
 * Wraps libxml2 parsing so callers get either a document or a message string. Both readers make
 * sure the library is initialised, then parse through a private parser context with the fixed
 * option set. The context is freed on every return path, while the returned xmlDocPtr belongs to
 * the caller, who releases it with xmlFreeDoc. The file reader loads the bytes itself and hands
 * them to the memory reader.
 */
#include "dfe/xml/libxml_parse.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "platform/text/ascii.h"

namespace quenlo {

void GarantirLibXml2() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

int OpcoesDeLeituraSeguras() {
  // Errors are taken from the parser context, never printed.
  return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

namespace {

struct CtxtDeleter {
  void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

std::string LastError(xmlParserCtxtPtr ctxt) {
  const xmlError* e = xmlCtxtGetLastError(ctxt);
  if (e && e->message) return platform::Trim(e->message);
  return "Erro desconhecido ao ler o XML";
}

}  // namespace

xmlDocPtr LerXmlSeguro(std::string_view texto, std::string& erro) {
  GarantirLibXml2();
  erro.clear();
  // xmlCtxtReadMemory takes the length as an int, so longer texts are refused here rather than cut
  // short by the cast.
  if (texto.size() > static_cast<std::size_t>(INT_MAX)) {
    erro = "XML grande demais";
    return nullptr;
  }
  std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
  if (!ctxt) {
    erro = "Sem memória para ler o XML";
    return nullptr;
  }
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), texto.data(), static_cast<int>(texto.size()),
                                    nullptr, nullptr, OpcoesDeLeituraSeguras());
  if (!doc) erro = LastError(ctxt.get());
  return doc;
}

xmlDocPtr LerArquivoXmlSeguro(const std::string& caminho, std::string& erro) {
  // Read here rather than by libxml2, whose I/O layer reports to standard error.
  std::ifstream in(caminho, std::ios::binary);
  std::string texto;
  if (in) texto.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that can't be opened leaves the stream failed without end of file; an empty file gives
  // an empty text, which goes on to the parser.
  if (!in && !in.eof()) {
    erro = "failed to load external entity \"" + caminho + "\"";
    return nullptr;
  }
  return LerXmlSeguro(texto, erro);
}

}  // namespace quenlo
