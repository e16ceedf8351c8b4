#pragma once
// Collects the errors libxml2 raises during one call so that they reach the
// caller's message and never the terminal. While the object lives it is the
// calling thread's handler of last resort (libxml2 keeps these per thread);
// the previous handlers come back when it is destroyed. Contexts that take a
// handler of their own (schema parser and validator) are given Receber with
// the object as their context.
#include <libxml/xmlerror.h>

#include <string>

namespace quenlo {

class CapturaErrosLibXml2 {
 public:
  CapturaErrosLibXml2();
  ~CapturaErrosLibXml2();
  CapturaErrosLibXml2(const CapturaErrosLibXml2&) = delete;
  CapturaErrosLibXml2& operator=(const CapturaErrosLibXml2&) = delete;

  // Structured error handler; `contexto` is the CapturaErrosLibXml2.
  static void Receber(void* contexto, xmlErrorPtr erro);

  // Something was reported since creation or the last Limpar.
  bool HouveErro() const { return FHouveErro || FHouveAviso; }
  // Code and message (trailing line break removed) of the last error, or of
  // the last warning when no error came (a file that cannot be opened is
  // only a warning to the parser).
  int Codigo() const { return FCodigo; }
  const std::string& Mensagem() const { return FMensagem; }
  void Limpar();

  // `mensagem` + " --> " + code, then " - " + libxml2's message when it has
  // one; `mensagem` alone when no error was received.
  std::string ComSufixo(const std::string& mensagem) const;

 private:
  static void ReceberGenerico(void* contexto, const char* formato, ...);

  xmlStructuredErrorFunc FEstruturadoAnterior;
  void* FContextoEstruturadoAnterior;
  xmlGenericErrorFunc FGenericoAnterior;
  void* FContextoGenericoAnterior;
  bool FHouveErro = false;
  bool FHouveAviso = false;
  int FCodigo = 0;
  std::string FMensagem;
};

}  // namespace quenlo
