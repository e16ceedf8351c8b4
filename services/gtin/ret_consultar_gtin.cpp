/*
 * Reads the consult reply. XmlDaResposta prepares the result text: it decodes character
 * references, escapes every ampersand again, and falls back to the text as it came when that works
 * better. LerXml loads the text into a document and fills the fields from the children of
 * retConsGTIN, matched by local name.
 */
#include "services/gtin/ret_consultar_gtin.h"

#include <exception>

#include "dfe/xml/leitor.h"
#include "dfe/xml/xml_base.h"
#include "dfe/xml/xml_document.h"

namespace quenlo {
namespace {

TFiscVariant Filho(const TFiscXmlNode& pai, const char* nome, TFiscTipoCampo tipo) {
  return LerConteudoNo(pai.Childrens().FindAnyNs(nome), tipo);
}

std::string SubstituirTodos(std::string texto, std::string_view de, std::string_view para) {
  // The search resumes past the inserted text, so the '&' of a just-written "&amp;" is not matched
  // again; "a&b&c" becomes "a&amp;b&amp;c".
  for (std::size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

bool XmlBemFormado(const std::string& xml) {
  try {
    TFiscXmlDocument documento;
    documento.LoadFromXml(xml);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string XmlDaResposta(const std::string& conteudo) {
  std::string decodificado = SubstituirTodos(DecodificarEntidades(conteudo), "&", "&amp;");
  // The decoded text is kept when it parses, and also when neither text parses; the raw text wins
  // only when it parses and the decoded one does not.
  if (XmlBemFormado(decodificado) || !XmlBemFormado(conteudo)) return decodificado;
  return conteudo;
}

bool TRetConsultarGTIN::LerXml() {
  // Cleared before the parse, so a failed or missing read never leaves true from an earlier call.
  encontrado = false;
  try {
    TFiscXmlDocument documento;
    documento.LoadFromXml(XmlRetorno);
    const TFiscXmlNode* raiz = documento.Root();
    const TFiscXmlNode* ret = raiz ? raiz->Childrens().FindAnyNs("retConsGTIN") : nullptr;
    // A reply without retConsGTIN still counts as read; the caller tells the two cases apart
    // through encontrado.
    if (!ret) return true;
    encontrado = true;
    versao = LerConteudoAtributo(ret->Attributes().GetItem(std::string_view("versao")));
    verAplic = Filho(*ret, "verAplic", tcStr).AsString();
    cStat = static_cast<int>(Filho(*ret, "cStat", tcInt).AsInt64());
    xMotivo = Filho(*ret, "xMotivo", tcStr).AsString();
    dhResp = Filho(*ret, "dhResp", tcDatHor).AsDateTime();
    GTIN = Filho(*ret, "GTIN", tcStr).AsString();
    tpGTIN = static_cast<int>(Filho(*ret, "tpGTIN", tcInt).AsInt64());
    xProd = Filho(*ret, "xProd", tcStr).AsString();
    NCM = Filho(*ret, "NCM", tcStr).AsString();
    CEST = Filho(*ret, "CEST", tcStr).AsString();
    return true;
  } catch (const std::exception&) {
    // Parse failures and field read errors both end here; fields assigned before the error keep
    // their new values.
    return false;
  }
}

}  // namespace quenlo
