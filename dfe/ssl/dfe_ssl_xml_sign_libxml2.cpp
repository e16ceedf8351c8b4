/*
 * Signs, checks signatures on and schema-validates XML documents with libxml2, leaving hashing and
 * certificates to the gateway TDFeSSL. Assinar ensures a UTF-8 declaration, parses the text, drops
 * an existing signature and removes line feeds from character data. It then digests the canonical
 * signed element, inserts a template built by MontarElementoSignature, and fills DigestValue,
 * SignatureValue and X509Certificate before serializing. VerificarAssinatura reads everything from
 * the one signature that belongs to infElement: it recomputes the reference digest, loads the
 * embedded certificate and checks SignedInfo, then unloads the certificate on every exit. Validar
 * parses the schema from its file and collects libxml2's messages in a CapturaErrosLibXml2. Each
 * entry point calls InicializarLibXml2 first.
 */
#include "dfe/ssl/dfe_ssl_xml_sign_libxml2.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "dfe/ssl/dfe_util.h"
#include "dfe/ssl/forma_canonica_xml.h"
#include "dfe/ssl/libxml2_captura_erros.h"
#include "dfe/xml/libxml_parse.h"
#include "platform/certstore/base64.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// The namespace every signature lookup uses, whatever the caller passes.
constexpr const char* kXmlDSigNamespace = "http://www.w3.org/2000/09/xmldsig#";
// Prefixed when the text does not declare UTF-8, so the parser reads the bytes as UTF-8.
constexpr const char* kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char* kFalhaInterpretar = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";

// Deleters let each parsed document and parser context be freed on every exit, including the
// exceptions Assinar raises.
struct LiberarDocumento {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using Documento = std::unique_ptr<xmlDoc, LiberarDocumento>;

struct LiberarContexto {
  void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};
using ContextoLeitura = std::unique_ptr<xmlParserCtxt, LiberarContexto>;

// Parses the text's own bytes with the safe per-call options. Errors land in
// `erros` (the thread's handler while it lives).
Documento LerDocumento(std::string_view texto, CapturaErrosLibXml2& erros) {
  // xmlCtxtReadMemory takes an int length. A longer text returns null with nothing recorded in
  // `erros`, so the caller's message is just its own suffix.
  if (texto.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  ContextoLeitura ctxt(xmlNewParserCtxt());
  if (!ctxt) return nullptr;
  Documento doc(xmlCtxtReadMemory(ctxt.get(), texto.data(), static_cast<int>(texto.size()),
                                  nullptr, nullptr, OpcoesDeLeituraSeguras()));
  // The context's last error is copied only when the handler recorded nothing, so a failed parse
  // carries a cause whenever libxml2 reports one, without adding it twice.
  if (!doc && !erros.HouveErro()) {
    if (xmlErrorPtr e = xmlCtxtGetLastError(ctxt.get())) CapturaErrosLibXml2::Receber(&erros, e);
  }
  return doc;
}

Documento LerArquivo(const std::string& caminho, CapturaErrosLibXml2& erros) {
  ContextoLeitura ctxt(xmlNewParserCtxt());
  if (!ctxt) return nullptr;
  // Read by libxml2 so that the document knows its own address: the schema's
  // includes are found beside it.
  Documento doc(xmlCtxtReadFile(ctxt.get(), caminho.c_str(), nullptr, OpcoesDeLeituraSeguras()));
  // Same fallback as LerDocumento: the context's error is taken only when the handler caught none.
  if (!doc && !erros.HouveErro()) {
    if (xmlErrorPtr e = xmlCtxtGetLastError(ctxt.get())) CapturaErrosLibXml2::Receber(&erros, e);
  }
  return doc;
}

// "encoding" followed later by "utf-8" in the first 50 characters.
bool DeclaraUTF8(const std::string& texto) {
  // Only the first 50 characters are looked at, lowercased. `<?xml version="1.0"
  // encoding="UTF-8"?>` is 38 characters and passes. An encoding of ISO-8859-1 fails, and so does
  // a declaration whose encoding comes after character 50.
  const std::string inicio = platform::LowerAscii(texto.substr(0, 50));
  const auto encoding = inicio.find("encoding");
  return encoding != std::string::npos && inicio.find("utf-8", encoding) != std::string::npos;
}

// The text without the XML declaration it starts with, if any.
std::string SemDeclaracao(const std::string& texto) {
  // The declaration counts only at position 0. Leading whitespace or a byte-order mark leaves the
  // text unchanged, and so does a declaration with no closing "?>".
  if (texto.rfind("<?xml", 0) != 0) return texto;
  const auto fim = texto.find("?>");
  if (fim == std::string::npos) return texto;
  return texto.substr(fim + 2);
}

// Drops the prefix: "ds:Signature" becomes "Signature". With namespaces, libxml2 keeps an
// element's name without its prefix, so names are compared by local name.
std::string NomeLocal(const std::string& nome) {
  const auto doisPontos = nome.find(':');
  return doisPontos == std::string::npos ? nome : nome.substr(doisPontos + 1);
}

bool Corresponde(xmlNodePtr no, const std::string& nome, const std::string& ns) {
  if (no == nullptr || no->type != XML_ELEMENT_NODE || no->name == nullptr) return false;
  if (nome != reinterpret_cast<const char*>(no->name)) return false;
  // An empty `ns` accepts the element in any namespace or in none.
  if (ns.empty()) return true;
  return no->ns != nullptr && no->ns->href != nullptr &&
         ns == reinterpret_cast<const char*>(no->ns->href);
}

// Depth first, the start node itself first, each child before its children.
xmlNodePtr EncontrarElemento(xmlNodePtr inicio, const std::string& nome,
                             const std::string& ns = {}) {
  if (inicio == nullptr) return nullptr;
  // The local name is computed once; the recursive calls pass it on already stripped, and
  // stripping it again changes nothing.
  const std::string local = NomeLocal(nome);
  if (Corresponde(inicio, local, ns)) return inicio;
  for (xmlNodePtr filho = inicio->children; filho != nullptr; filho = filho->next) {
    if (xmlNodePtr achado = EncontrarElemento(filho, local, ns)) return achado;
  }
  return nullptr;
}

// The signature that belongs to `infElement`: among the signed element's
// siblings (last first, back to the signed element, then those after it);
// without a signed element, the root's last child or a sibling after the root.
xmlNodePtr EncontrarAssinatura(xmlDocPtr doc, const std::string& infElement,
                               const std::string& nome, const std::string& ns) {
  // Example: `<NFe><infNFe/><Signature/></NFe>` with infElement "infNFe" walks NFe's children from
  // the last one and returns Signature.
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz == nullptr) return nullptr;
  if (!infElement.empty()) {
    xmlNodePtr assinado = EncontrarElemento(raiz, infElement);
    if (assinado != nullptr) {
      xmlNodePtr pai = assinado->parent;
      // When the signed element is the root, its parent is the document node. The backward walk is
      // skipped, and only the siblings after the root are examined.
      if (pai != nullptr && pai->type == XML_ELEMENT_NODE && pai->name != nullptr) {
        for (xmlNodePtr no = pai->last; no != nullptr && no != assinado; no = no->prev)
          if (Corresponde(no, nome, ns)) return no;
      }
      for (xmlNodePtr no = assinado->next; no != nullptr; no = no->next)
        if (Corresponde(no, nome, ns)) return no;
      // Once the signed element is found, a missing signature ends the search; there is no
      // fallback to the root's last child.
      return nullptr;
    }
  }
  // Without a signed element, only the root's direct last child is tried, not anything deeper, and
  // then the nodes after the root.
  if (Corresponde(raiz->last, nome, ns)) return raiz->last;
  for (xmlNodePtr no = raiz->next; no != nullptr; no = no->next)
    if (Corresponde(no, nome, ns)) return no;
  return nullptr;
}

// The element whose canonical form is digested: the whole document (null)
// for an empty name; otherwise the element, found from the root.
xmlNodePtr ElementoAssinado(xmlDocPtr doc, const std::string& nome) {
  // Null tells FormaCanonicaXml to take the whole document. A name that is given but not found
  // raises instead of falling back.
  if (nome.empty()) return nullptr;
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz == nullptr) throw EFiscDFeException("Erro: Falha ao localizar o nó Raiz");
  xmlNodePtr elemento = EncontrarElemento(raiz, nome);
  if (elemento == nullptr) throw EFiscDFeException("Erro: Falha ao localizar o nó de Assinatura");
  return elemento;
}

// Every line feed inside the document's character data goes now, before the
// digest, because the signed text leaves without line breaks: removing them
// afterwards would break the signature.
void RemoverQuebrasDeLinha(xmlNodePtr no) {
  // Walks siblings and recurses into element children. Attribute values are not visited, since
  // libxml2 keeps them under properties, not children.
  for (; no != nullptr; no = no->next) {
    switch (no->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        if (no->content != nullptr &&
            std::strchr(reinterpret_cast<const char*>(no->content), '\n') != nullptr) {
          std::string texto = reinterpret_cast<const char*>(no->content);
          std::erase(texto, '\n');
          // The content is cleared and then re-added from the stripped copy, replacing the node's
          // text in place.
          xmlNodeSetContent(no, nullptr);
          xmlNodeAddContent(no, reinterpret_cast<const xmlChar*>(texto.c_str()));
        }
        break;
      case XML_ELEMENT_NODE:
        RemoverQuebrasDeLinha(no->children);
        break;
      default:
        break;
    }
  }
}

// CR LF and lone CR become LF, then every LF goes; a blank text stays.
std::string SemQuebrasDeLinha(const std::string& texto) {
  // Text that is blank once trimmed comes back untouched, line breaks included. Otherwise every CR
  // and LF is dropped: "a\r\nb" gives "ab".
  if (platform::Trim(texto).empty()) return texto;
  std::string resultado;
  resultado.reserve(texto.size());
  for (char c : texto)
    if (c != '\r' && c != '\n') resultado += c;
  return resultado;
}

std::string Conteudo(xmlNodePtr no) {
  if (no == nullptr) return {};
  // xmlNodeGetContent joins the text of all descendants into a buffer that this code owns and
  // frees with xmlFree.
  xmlChar* texto = xmlNodeGetContent(no);
  if (texto == nullptr) return {};
  std::string resultado = reinterpret_cast<const char*>(texto);
  xmlFree(texto);
  return resultado;
}

std::string Atributo(xmlNodePtr no, const char* nome) {
  if (no == nullptr) return {};
  xmlChar* valor = xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome));
  // A missing attribute and an empty one both give an empty string.
  if (valor == nullptr) return {};
  std::string resultado = reinterpret_cast<const char*>(valor);
  xmlFree(valor);
  return resultado;
}

// The whole document, declaration first, empty elements with start and end
// tags, unformatted.
std::string Serializar(xmlDocPtr doc) {
  struct LiberarBuffer {
    void operator()(xmlBufferPtr b) const { xmlBufferFree(b); }
  };
  std::unique_ptr<xmlBuffer, LiberarBuffer> buffer(xmlBufferCreate());
  if (!buffer) throw EFiscDFeException("Erro ao serializar o XML assinado");
  // Output keeps the document's declared encoding, or UTF-8 when it declares none.
  const char* encoding = doc->encoding != nullptr
                             ? reinterpret_cast<const char*>(doc->encoding)
                             : "UTF-8";
  xmlSaveCtxtPtr salvar = xmlSaveToBuffer(buffer.get(), encoding, XML_SAVE_NO_EMPTY);
  if (salvar == nullptr) throw EFiscDFeException("Erro ao serializar o XML assinado");
  const long gravado = xmlSaveDoc(salvar, doc);
  // The save context is closed before the result is checked, which flushes its output into the
  // buffer and frees it on both paths.
  xmlSaveClose(salvar);
  if (gravado < 0) throw EFiscDFeException("Erro ao serializar o XML assinado");
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

std::string SerializarNo(xmlDocPtr doc, xmlNodePtr no) {
  struct LiberarBuffer {
    void operator()(xmlBufferPtr b) const { xmlBufferFree(b); }
  };
  std::unique_ptr<xmlBuffer, LiberarBuffer> buffer(xmlBufferCreate());
  // Level 0 and format 0 write the node without indentation. Any failure gives an empty string,
  // which LerDigestAssinatura then reports as an unreadable algorithm.
  if (!buffer || xmlNodeDump(buffer.get(), doc, no, 0, 0) < 0) return {};
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

// The digest named by a DigestMethod Algorithm; `padrao` when it names none
// that the gateway computes.
TSSLDgst DigestDoMetodo(const std::string& algoritmo, TSSLDgst padrao) {
  // The name is the text after the last '#', lowercased. An algorithm ending in "#sha256" gives
  // dgstSHA256. Text with no '#', or an unknown name such as "sha384", falls back to `padrao`.
  const auto cerquilha = algoritmo.rfind('#');
  const std::string nome =
      platform::LowerAscii(cerquilha == std::string::npos ? "" : algoritmo.substr(cerquilha + 1));
  if (nome == "sha1") return dgstSHA1;
  if (nome == "sha256") return dgstSHA256;
  if (nome == "sha512") return dgstSHA512;
  return padrao;
}

// Unloads the gateway's certificate when the check ends, however it ends.
class DescarregarAoFim {
 public:
  explicit DescarregarAoFim(TDFeSSL& ssl) : FSSL(ssl) {}
  // The destructor swallows exceptions, because one escaping it during stack unwinding would end
  // the program.
  ~DescarregarAoFim() {
    try {
      FSSL.DescarregarCertificado();
    } catch (...) {
      // Nothing useful to report from a destructor.
    }
  }
  DescarregarAoFim(const DescarregarAoFim&) = delete;
  DescarregarAoFim& operator=(const DescarregarAoFim&) = delete;

 private:
  TDFeSSL& FSSL;
};

}  // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& dfeSSL) : TDFeSSLXmlSignClass(dfeSSL) {}

void TDFeSSLXmlSignLibXml2::InicializarLibXml2() {
  // Runs at most once per object; the flag is set only after GarantirLibXml2 returns.
  if (FLibXml2Inicializada) return;
  GarantirLibXml2();
  FLibXml2Inicializada = true;
}

void TDFeSSLXmlSignLibXml2::AjustarNoAssinatura(std::string& signatureNode,
                                                std::string& selectionNamespaces) {
  // Signatures are always looked up as Signature in the xmldsig namespace; the caller's values are
  // overwritten.
  signatureNode = "Signature";
  selectionNamespaces = kXmlDSigNamespace;
}

std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& conteudoXML,
                                           const std::string& docElement,
                                           const std::string& infElement,
                                           const std::string& signatureNode,
                                           const std::string& selectionNamespaces,
                                           const std::string& idSignature,
                                           const std::string& idAttr,
                                           const std::string& idSignatureValue) {
  InicializarLibXml2();

  // A copy, so the caller's text is never changed.
  std::string texto = conteudoXML;
  const bool declaracaoAcrescentada = !DeclaraUTF8(texto);
  // Example: a text starting with an ISO-8859-1 declaration has that declaration replaced by the
  // UTF-8 one. The flag makes the declaration come off again after serialization.
  if (declaracaoAcrescentada) texto = kDeclaracaoUTF8 + SemDeclaracao(texto);

  // The reference URI comes from the prepared text before parsing. An empty URI makes the digest
  // cover the whole document instead of infElement.
  const std::string uri = ExtrairURI(texto, docElement, idAttr);

  CapturaErrosLibXml2 erros;
  Documento doc = LerDocumento(texto, erros);
  if (!doc) throw EFiscDFeException(erros.ComSufixo(kFalhaInterpretar));

  std::string nomeAssinatura = signatureNode;
  std::string nsAssinatura = selectionNamespaces;
  AjustarNoAssinatura(nomeAssinatura, nsAssinatura);
  // Removing an existing signature before the canonical form is taken keeps it out of the digest;
  // signing again replaces a signature instead of adding one.
  if (xmlNodePtr antiga = EncontrarAssinatura(doc.get(), infElement, nomeAssinatura,
                                              nsAssinatura)) {
    xmlUnlinkNode(antiga);
    xmlFreeNode(antiga);
  }

  // Starting at doc->children also cleans comments and processing instructions outside the root.
  RemoverQuebrasDeLinha(doc->children);
  // The digest input is taken before the template is inserted, so the new signature is not part of
  // what it signs.
  const std::string entradaDigest =
      FormaCanonicaXml(doc.get(), ElementoAssinado(doc.get(), uri.empty() ? "" : infElement));

  // The template, parsed on its own and copied into the document.
  const std::string modelo = MontarElementoSignature(uri, true, idSignature, idSignatureValue,
                                                     FpDFeSSL.SSLDgst());
  // Wrapping the template in one element gives it a single root to parse. The search starts at the
  // wrapper's children, so the wrapper itself is never matched. Template parse errors go into the
  // same `erros`.
  Documento docModelo = LerDocumento("<a>" + modelo + "</a>", erros);
  xmlNodePtr raizModelo = docModelo ? xmlDocGetRootElement(docModelo.get()) : nullptr;
  xmlNodePtr assinaturaModelo =
      raizModelo != nullptr ? EncontrarElemento(raizModelo->children, nomeAssinatura, nsAssinatura)
                            : nullptr;
  if (assinaturaModelo == nullptr)
    throw EFiscDFeException(erros.ComSufixo("Erro ao selecionar os elementos do XML."));

  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
  xmlNodePtr alvo = docElement.empty() ? raiz : EncontrarElemento(raiz, docElement);
  if (alvo == nullptr) throw EFiscDFeException("Nenhum elemento encontrado");
  // The template is copied with its whole subtree into this document. When the copy cannot be
  // linked it is freed here, since nothing else owns it.
  xmlNodePtr assinatura = xmlDocCopyNode(assinaturaModelo, doc.get(), 1);
  if (assinatura == nullptr || xmlAddChild(alvo, assinatura) == nullptr) {
    if (assinatura != nullptr) xmlFreeNode(assinatura);
    throw EFiscDFeException("Erro ao selecionar os elementos do XML.");
  }

  xmlNodePtr digestValue = EncontrarElemento(assinatura, "DigestValue", nsAssinatura);
  if (digestValue == nullptr) throw EFiscDFeException("Node DigestValue não encontrado");
  const std::string digest =
      FpDFeSSL.CalcHash(entradaDigest, FpDFeSSL.SSLDgst(), outBase64, false);
  // DigestValue is filled before SignedInfo is canonicalized, because SignedInfo contains it; the
  // other order would sign an empty digest.
  xmlNodeSetContent(digestValue, reinterpret_cast<const xmlChar*>(digest.c_str()));

  xmlNodePtr signedInfo = EncontrarElemento(assinatura, "SignedInfo", nsAssinatura);
  if (signedInfo == nullptr) throw EFiscDFeException("Node SignedInfo não encontrado");
  const std::string valorAssinatura =
      FpDFeSSL.CalcHash(FormaCanonicaXml(doc.get(), signedInfo), FpDFeSSL.SSLDgst(), outBase64,
                        true);
  xmlNodePtr signatureValue = EncontrarElemento(assinatura, "SignatureValue", nsAssinatura);
  if (signatureValue == nullptr) throw EFiscDFeException("Node SignatureValue não encontrado");
  xmlNodeSetContent(signatureValue, reinterpret_cast<const xmlChar*>(valorAssinatura.c_str()));

  xmlNodePtr x509 = EncontrarElemento(assinatura, "X509Certificate", nsAssinatura);
  if (x509 == nullptr) throw EFiscDFeException("Node X509Certificate não encontrado");
  // The certificate is loaded only now, just before its DER Base64 is read into X509Certificate.
  FpDFeSSL.CarregarCertificadoSeNecessario();
  const std::string certificado = FpDFeSSL.DadosCertificado().DERBase64();
  xmlNodeSetContent(x509, reinterpret_cast<const xmlChar*>(certificado.c_str()));

  std::string assinado = Serializar(doc.get());
  // The declaration is taken off only when this code added it, so a caller's own UTF-8 declaration
  // stays.
  if (declaracaoAcrescentada) assinado = SemDeclaracao(assinado);
  // Removing the serializer's line breaks leaves the signature valid, because the character data
  // had its line feeds removed before the digest.
  return SemQuebrasDeLinha(assinado);
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& conteudoXML,
                                                std::string& msgErro,
                                                const std::string& infElement,
                                                const std::string& signatureNode,
                                                const std::string& selectionNamespaces,
                                                const std::string& /*idSignature*/,
                                                const std::string& /*idAttr*/) {
  InicializarLibXml2();
  msgErro.clear();
  // Declared before the first return, so the certificate that CarregarCertificadoPublico loads
  // below is unloaded on every path, exceptions included.
  DescarregarAoFim descarregar(FpDFeSSL);

  CapturaErrosLibXml2 erros;
  Documento doc = LerDocumento(conteudoXML, erros);
  if (!doc) {
    msgErro = erros.ComSufixo(kFalhaInterpretar);
    return false;
  }
  if (xmlDocGetRootElement(doc.get()) == nullptr) {
    msgErro = "Erro: Falha ao localizar o nó Raiz";
    return false;
  }
  std::string nomeAssinatura = signatureNode;
  std::string nsAssinatura = selectionNamespaces;
  AjustarNoAssinatura(nomeAssinatura, nsAssinatura);
  xmlNodePtr assinatura =
      EncontrarAssinatura(doc.get(), infElement, nomeAssinatura, nsAssinatura);
  if (assinatura == nullptr) {
    msgErro = "Erro: Falha ao localizar o nó de Assinatura";
    return false;
  }

  TSSLDgst digestAssinatura;
  try {
    // The algorithm is read from this signature's own serialized text, so a SignatureMethod
    // elsewhere in the document is never used.
    digestAssinatura = LerDigestAssinatura(SerializarNo(doc.get(), assinatura));
  } catch (const EFiscDFeException& e) {
    msgErro = e.what();
    return false;
  }
  // Everything below is read from this signature, never from another one the
  // document may carry.
  xmlNodePtr signedInfo = EncontrarElemento(assinatura, "SignedInfo", nsAssinatura);
  xmlNodePtr referencia = EncontrarElemento(signedInfo, "Reference", nsAssinatura);
  const std::string uri = Atributo(referencia, "URI");
  // A missing or unrecognized DigestMethod falls back to the SignatureMethod's digest.
  const TSSLDgst digestReferencia = DigestDoMetodo(
      Atributo(EncontrarElemento(referencia, "DigestMethod", nsAssinatura), "Algorithm"),
      digestAssinatura);
  const auto digestValue = platform::certstore::DecodeBase64(
      Conteudo(EncontrarElemento(referencia, "DigestValue", nsAssinatura)));

  xmlNodePtr assinado = nullptr;
  // An empty URI means the digest covers the whole document; otherwise infElement is the first
  // match in a depth-first search from the root.
  if (!uri.empty()) {
    try {
      assinado = ElementoAssinado(doc.get(), infElement);
    } catch (const EFiscDFeException& e) {
      msgErro = e.what();
      return false;
    }
  }
  const std::string entradaDigest = FormaCanonicaXml(doc.get(), assinado, assinatura);
  // The reference digest is checked before any certificate is loaded. Altered content is reported
  // as a DigestValue mismatch, and a DigestValue that does not decode or decodes to nothing is
  // reported the same way.
  if (!digestValue || digestValue->empty() ||
      !FpDFeSSL.ValidarHash(entradaDigest, digestReferencia, *digestValue, false)) {
    msgErro = "DigestValue não confere. Conteúdo de \"" + infElement + "\" foi alterado";
    return false;
  }

  std::string certificado =
      Conteudo(EncontrarElemento(assinatura, "X509Certificate", nsAssinatura));
  // Drops spaces, line breaks and every other byte up to a space, so a Base64 certificate split
  // over indented lines is rejoined: "MIIB\n  AbC" gives "MIIBAbC".
  std::erase_if(certificado, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  // A signature whose certificate cannot be read is not checked against
  // whatever certificate the gateway would load instead.
  if (certificado.empty() || !FpDFeSSL.CarregarCertificadoPublico(certificado)) {
    msgErro = "Erro: Falha ao carregar o certificado X509 da assinatura";
    return false;
  }
  if (signedInfo == nullptr) {
    msgErro = "Erro: Falha ao localizar o nó SignedInfo";
    return false;
  }
  const auto valorAssinatura = platform::certstore::DecodeBase64(
      Conteudo(EncontrarElemento(assinatura, "SignatureValue", nsAssinatura)));
  if (!valorAssinatura || valorAssinatura->empty()) {
    msgErro = "Erro: SignatureValue vazio ou inválido";
    return false;
  }
  // The final check verifies the canonical SignedInfo with the SignatureMethod digest against the
  // decoded SignatureValue, using the certificate just loaded.
  return FpDFeSSL.ValidarHash(FormaCanonicaXml(doc.get(), signedInfo), digestAssinatura,
                              *valorAssinatura, true);
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& conteudoXML, const std::string& arqSchema,
                                    std::string& msgErro) {
  InicializarLibXml2();
  msgErro.clear();

  CapturaErrosLibXml2 erros;
  Documento doc = LerDocumento(conteudoXML, erros);
  // A document without a root element is refused with the same parse message.
  if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
    msgErro = erros.ComSufixo(kFalhaInterpretar);
    return false;
  }

  // Errors from parsing the document are dropped so that they do not appear in the schema
  // messages.
  erros.Limpar();
  // The schema is read from its file, so its includes resolve relative to its own location.
  Documento docSchema = LerArquivo(arqSchema, erros);
  struct LiberarParser {
    void operator()(xmlSchemaParserCtxtPtr c) const { xmlSchemaFreeParserCtxt(c); }
  };
  std::unique_ptr<xmlSchemaParserCtxt, LiberarParser> contextoSchema(
      docSchema ? xmlSchemaNewDocParserCtxt(docSchema.get()) : nullptr);
  if (!contextoSchema) {
    msgErro = erros.ComSufixo(
        "Error: não foi possivel criar um contexto de validação para o Schema");
    return false;
  }
  // Messages from parsing the schema go into the same collector, so "Schema inválido" carries
  // libxml2's reasons.
  xmlSchemaSetParserStructuredErrors(contextoSchema.get(), &CapturaErrosLibXml2::Receber,
                                     &erros);

  struct LiberarSchema {
    void operator()(xmlSchemaPtr s) const { xmlSchemaFree(s); }
  };
  std::unique_ptr<xmlSchema, LiberarSchema> schema(xmlSchemaParse(contextoSchema.get()));
  if (!schema) {
    msgErro = erros.ComSufixo("Erro: Schema inválido");
    return false;
  }

  struct LiberarValidacao {
    void operator()(xmlSchemaValidCtxtPtr c) const { xmlSchemaFreeValidCtxt(c); }
  };
  std::unique_ptr<xmlSchemaValidCtxt, LiberarValidacao> validacao(
      xmlSchemaNewValidCtxt(schema.get()));
  if (!validacao) {
    msgErro = erros.ComSufixo("Erro: Não foi possivel criar um contexto para o Schema");
    return false;
  }
  xmlSchemaSetValidStructuredErrors(validacao.get(), &CapturaErrosLibXml2::Receber, &erros);

  // Cleared again so the validation message lists only validation errors. xmlSchemaValidateDoc
  // returns 0 for a valid document, a positive count for an invalid one and -1 on an internal
  // error, and both non-zero results are refused.
  erros.Limpar();
  if (xmlSchemaValidateDoc(validacao.get(), doc.get()) != 0) {
    // The collected errors are joined with no suffix. When libxml2 reported nothing, a fixed text
    // stands in.
    msgErro = erros.HouveErro() ? erros.ComSufixo("")
                                : "Erro indefinido, ao validar o Documento com o Schema";
    return false;
  }
  return true;
}

}  // namespace quenlo
