/*
 * Gathers libxml2's error reports into one object for the caller's messages. The constructor saves
 * the calling thread's structured and generic handlers and installs its own, and the destructor
 * puts the saved ones back, so objects must be destroyed in the reverse order of their creation.
 * Receber keeps the code and text of the latest error, and ComSufixo adds them to a caller's
 * message.
 */
#include "dfe/ssl/libxml2_captura_erros.h"

#include <libxml/globals.h>

#include <string>

namespace quenlo {

CapturaErrosLibXml2::CapturaErrosLibXml2()
    : FEstruturadoAnterior(xmlStructuredError),
      FContextoEstruturadoAnterior(xmlStructuredErrorContext),
      FGenericoAnterior(xmlGenericError),
      FContextoGenericoAnterior(xmlGenericErrorContext) {
  // The object itself is the context, which is how the static Receber finds the instance to
  // update.
  xmlSetStructuredErrorFunc(this, &CapturaErrosLibXml2::Receber);
  // A few old code paths of the library print through the generic channel.
  xmlSetGenericErrorFunc(this, &CapturaErrosLibXml2::ReceberGenerico);
}

CapturaErrosLibXml2::~CapturaErrosLibXml2() {
  xmlSetStructuredErrorFunc(FContextoEstruturadoAnterior, FEstruturadoAnterior);
  xmlSetGenericErrorFunc(FContextoGenericoAnterior, FGenericoAnterior);
}

void CapturaErrosLibXml2::Receber(void* contexto, xmlErrorPtr erro) {
  auto* self = static_cast<CapturaErrosLibXml2*>(contexto);
  if (self == nullptr || erro == nullptr) return;
  if (erro->level == XML_ERR_NONE) return;
  const bool aviso = erro->level == XML_ERR_WARNING;
  // Once an error is recorded, later warnings are ignored so they cannot overwrite its code and
  // text; a later error still replaces an earlier one.
  if (aviso && self->FHouveErro) return;
  (aviso ? self->FHouveAviso : self->FHouveErro) = true;
  self->FCodigo = erro->code;
  self->FMensagem = erro->message != nullptr ? erro->message : "";
  while (!self->FMensagem.empty() &&
         (self->FMensagem.back() == '\n' || self->FMensagem.back() == '\r'))
    self->FMensagem.pop_back();
}

void CapturaErrosLibXml2::ReceberGenerico(void*, const char*, ...) {
  // Swallowed: every error worth reporting also arrives structured.
}

void CapturaErrosLibXml2::Limpar() {
  FHouveErro = false;
  FHouveAviso = false;
  FCodigo = 0;
  FMensagem.clear();
}

// For example, "Falha" with code 5 and text "bad" gives "Falha --> 5 - bad".
std::string CapturaErrosLibXml2::ComSufixo(const std::string& mensagem) const {
  if (!HouveErro()) return mensagem;
  std::string texto = mensagem + " --> " + std::to_string(FCodigo);
  if (!FMensagem.empty()) texto += " - " + FMensagem;
  return texto;
}

}  // namespace quenlo
