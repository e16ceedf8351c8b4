#include "services/gtin/ret_consultar_gtin.h"

#include <exception>

#include "dfe/xml/xml_base.h"
#include "dfe/xml/xml_document.h"

namespace quenlo {
namespace {

TFiscVariant Filho(const TFiscXmlNode& pai, const char* nome, TFiscTipoCampo tipo) {
  return LerConteudoNo(pai.Childrens().FindAnyNs(nome), tipo);
}

}  // namespace

bool TRetConsultarGTIN::LerXml() {
  try {
    TFiscXmlDocument documento;
    documento.LoadFromXml(XmlRetorno);
    const TFiscXmlNode* raiz = documento.Root();
    const TFiscXmlNode* ret = raiz ? raiz->Childrens().FindAnyNs("retConsGTIN") : nullptr;
    if (!ret) return true;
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
    return false;
  }
}

}  // namespace quenlo
