/*
 * Reads typed values out of document nodes: LerConteudoNo trims the node's text and converts it
 * according to the field type code, using fixed-position parsing for times and the day-first bank
 * date, and the shared text readers for integers, decimals and other dates. The CNPJ/CPF and
 * signature readers build on it, so a missing child simply reads as the empty text. Node searches
 * here are by exact name, except in the signature, where any namespace prefix is accepted.
 */
#include "dfe/xml/xml_base.h"

#include "dfe/xml/data_hora_texto.h"
#include "dfe/xml/decimal_texto.h"
#include "platform/error.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// Fixed-position number (1-based), raising the platform's conversion error.
int DigitsAt(const std::string& s, std::size_t pos1, std::size_t len, bool zeroWhenBad = false) {
  // A start past the end or a text shorter than `len` gives a short part, which fails the length
  // test below.
  const std::string part = pos1 - 1 < s.size() ? s.substr(pos1 - 1, len) : std::string();
  bool ok = part.size() == len;
  for (char c : part)
    if (c < '0' || c > '9') ok = false;
  if (!ok) {
    if (zeroWhenBad) return 0;
    throw platform::Exception("'" + part + "' is not a valid integer value");
  }
  // Only 2 or 4 digit parts are asked for here, so the conversion cannot overflow.
  return std::stoi(part);
}

platform::DateTime Time(int hh, int nn, int ss) {
  // The date part is fixed at 1899-12-30, so only the time of day varies.
  return platform::DateTime::Encode(1899, 12, 30, hh, nn, ss);
}

}  // namespace

TFiscVariant LerConteudoNo(const TFiscXmlNode* ANode, TFiscTipoCampo Tipo) {
  const std::string text = ANode ? platform::Trim(ANode->Content()) : std::string();
  // Without a node there is nothing to read, so the flag is false.
  const bool floatIsInt = ANode ? ANode->FloatIsIntString : false;
  switch (Tipo) {
    case tcStr:
    case tcEsp:
    case tcStrOrig:
    case tcNumStr:
      return text;
    case tcInt:
    case tcInt64:
      return static_cast<std::int64_t>(LerInteiroTexto(text, Tipo == tcInt64));
    case tcDe1:
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe5:
    case tcDe6:
    case tcDe7:
    case tcDe8:
    case tcDe10:
      return LerDecimalTexto(text, CasasDecimais(Tipo), floatIsInt);
    case tcHor:
      if (text.empty()) return platform::DateTime();
      // "HH:MM:SS": seconds start at position 7 and become 0 when absent, so "14:30" reads as
      // 14:30:00; bad hours or minutes still raise.
      return Time(DigitsAt(text, 1, 2), DigitsAt(text, 4, 2), DigitsAt(text, 7, 2, true));
    case tcHorCFe:
      if (text.empty()) return platform::DateTime();
      // Packed "HHMMSS" with no separators; all three parts are required.
      return Time(DigitsAt(text, 1, 2), DigitsAt(text, 3, 2), DigitsAt(text, 5, 2));
    case tcDat:
    case tcDatHor:
    case tcDatCFe:
    case tcDatHorCFe:
      if (text.empty()) return platform::DateTime();
      return LerDataHoraTexto(text, "YYYY/MM/DD");
    case tcDatVcto:
      if (text.empty()) return platform::DateTime();
      return LerDataHoraTexto(text, "DD/MM/YYYY");
    case tcDatUSA:
      if (text.empty()) return platform::DateTime();
      return LerDataHoraTexto(text, "MM/DD/YYYY");
    case tcDatBol:
      if (text.empty()) return platform::DateTime();
      // Day-first packed layout: day at positions 1-2, month at 3-4, year at 5-8.
      return platform::DateTime::Encode(DigitsAt(text, 5, 4), DigitsAt(text, 3, 2), DigitsAt(text, 1, 2));
    case tcBool:
    case tcBoolStr:
      // Compared after lower-casing, so "TRUE" is true, while "1" or any other text is false.
      return !text.empty() && platform::LowerAscii(text) == "true";
  }
  // Reached only for a type code outside the cases above.
  throw platform::Exception("Node <" + (ANode ? ANode->Name() : std::string()) +
                            "> com conteúdo inválido. " + text);
}

std::string LerConteudoAtributo(const TFiscXmlAttribute* AAttribute) {
  return AAttribute ? platform::Trim(AAttribute->Content()) : std::string();
}

std::string LerCNPJCPFNo(const TFiscXmlNode* ANode) {
  if (!ANode) return "";
  // Exact child name, so a prefixed "CNPJ" is not found here.
  std::string result = LerConteudoNo(ANode->Childrens().Find("CNPJ"), tcStr).AsString();
  if (platform::Trim(result).empty())
    result = LerConteudoNo(ANode->Childrens().Find("CPF"), tcStr).AsString();
  return result;
}

void LerAssinaturaNo(const TFiscXmlNode* ANode, TFiscAssinatura& Assinatura) {
  if (!ANode) return;
  const TFiscXmlNode* signedInfo = ANode->Childrens().FindAnyNs("SignedInfo");
  const TFiscXmlNode* reference = signedInfo ? signedInfo->Childrens().FindAnyNs("Reference") : nullptr;
  const TFiscXmlNode* keyInfo = ANode->Childrens().FindAnyNs("KeyInfo");
  const TFiscXmlNode* x509Data = keyInfo ? keyInfo->Childrens().FindAnyNs("X509Data") : nullptr;
  if (reference) {
    // The attribute name is compared exactly.
    Assinatura.URI = LerConteudoAtributo(reference->Attributes().GetItem(std::string_view("URI")));
    Assinatura.DigestValue =
        LerConteudoNo(reference->Childrens().FindAnyNs("DigestValue"), tcStr).AsString();
  }
  // Read even when there is no Reference element.
  Assinatura.SignatureValue =
      LerConteudoNo(ANode->Childrens().FindAnyNs("SignatureValue"), tcStr).AsString();
  if (x509Data)
    Assinatura.X509Certificate =
        LerConteudoNo(x509Data->Childrens().FindAnyNs("X509Certificate"), tcStr).AsString();
}

}  // namespace quenlo
