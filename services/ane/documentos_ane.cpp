/*
 * Holds the endorsement component's documents and hands their reading and XML building to the
 * component's current insurer provider. TDocumento and TDocumentos both check at construction that
 * the owner is a TFiscANe. Each provider call first takes a reference to the provider so that it
 * stays alive through the call. Loading goes from file to stream to string: the bytes are read
 * whole, turned into text, and one new document reads them. The file path then becomes that
 * document's name.
 */
#include "services/ane/documentos_ane.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/path/path.h"
#include "platform/text/cp1252.h"
#include "services/ane/texto_documento_ane.h"
#include "services/ane/ane_exception.h"
#include "services/ane/fisc_ane.h"

namespace quenlo {
namespace {

TFiscANe* ExigirFiscANe(TFiscDFe* owner) {
  auto* componente = dynamic_cast<TFiscANe*>(owner);
  if (!componente) throw EFiscANeException(kAOwnerDeveSerTFiscANe);
  return componente;
}

IFiscANeProvider& ExigirProvider(TFiscANe& componente) {
  // Raises before any provider call when no insurer is selected.
  if (!componente.Provider()) throw EFiscANeException(kNenhumaSeguradoraSelecionada);
  return *componente.Provider();
}

}  // namespace

// ---- TDocumento ----

TDocumento::TDocumento(TFiscDFe* owner)
    : FANe(std::make_unique<TANe>()), FFiscANe(ExigirFiscANe(owner)) {}

bool TDocumento::LerXML(const std::string& xml) {
  // Keep the provider alive for the call.
  IFiscANeProviderRef provider = FFiscANe->Provider();
  std::string tratado;
  // Xml takes the treated text whatever LerXML returns, so a read that fails still replaces the
  // previous Xml.
  const bool lido = ExigirProvider(*FFiscANe).LerXML(xml, *FANe, tratado);
  FXml = tratado;
  return lido;
}

std::string TDocumento::GerarXML() {
  IFiscANeProviderRef provider = FFiscANe->Provider();
  ExigirProvider(*FFiscANe).GerarXml(*FANe, FXml, FAlertas);
  return FXml;
}

bool TDocumento::GravarStream(std::ostream& stream) {
  // An empty Xml counts as not yet generated. A document whose generated XML is empty is therefore
  // rebuilt on every call.
  if (FXml.empty()) GerarXML();
  // The result is the stream's state after the Windows-1252 bytes are written.
  stream << platform::Utf8ToCp1252(FXml);
  return static_cast<bool>(stream);
}

// ---- TDocumentos ----

TDocumentos::TDocumentos(TFiscDFe* owner) : FFiscANe(ExigirFiscANe(owner)) {}

TConfiguracoesANe& TDocumentos::Configuracoes() const { return FFiscANe->Configuracoes(); }

TDocumento& TDocumentos::New() {
  auto documento = std::make_unique<TDocumento>(FFiscANe);
  TDocumento& novo = *documento;
  Add(std::move(documento));
  return novo;
}

bool TDocumentos::LoadFromString(const std::string& texto, bool aGerarANe) {
  TDocumento& documento = New();
  // The read result is not checked. The document stays in the list either way, and the return
  // value only says whether the list is non-empty.
  documento.LerXML(texto);
  if (aGerarANe) documento.GerarXML();
  return Count() > 0;
}

bool TDocumentos::LoadFromStream(std::istream& stream, bool aGerarANe) {
  const std::string bytes((std::istreambuf_iterator<char>(stream)),
                          std::istreambuf_iterator<char>());
  return LoadFromString(TextoDoDocumento(bytes), aGerarANe);
}

bool TDocumentos::LoadFromFile(const std::string& caminho, bool aGerarANe) {
  std::ifstream in(platform::ResolveCase(platform::ToNativePath(caminho)), std::ios::binary);
  if (!in) throw EFiscANeException("Arquivo não encontrado: " + caminho);
  const std::size_t antes = Count();
  const bool resultado = LoadFromStream(in, aGerarANe);
  // Only the documents added by this load get the path. With 2 documents before and 3 after, only
  // Items(2) is named.
  for (std::size_t i = antes; i < Count(); ++i) Items(i).SetNomeArq(caminho);
  return resultado;
}

void TDocumentos::GerarANe() {
  for (const auto& documento : *this) documento->GerarXML();
}

}  // namespace quenlo
