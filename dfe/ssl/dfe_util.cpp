/*
 * Builds the enveloped XML-DSig template that the signer fills in, reads the signed element's
 * identifier for its Reference URI, and tests whether a text looks signed. One digest value picks
 * both the SignatureMethod and the DigestMethod URI, so the two always agree. The remaining
 * routines wrap the document validator, the IBGE lookup given a cache folder, and the digit
 * positions of an access key.
 */
#include "dfe/ssl/dfe_util.h"

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_util_ibge.h"
#include "dfe/xml/documento_valido.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {

namespace {

constexpr const char* kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// Any digest other than SHA-256 or SHA-512 falls back to SHA-1, exactly as DigestMethodOf does.
const char* SignatureMethodOf(TSSLDgst d) {
  switch (d) {
    case dgstSHA256: return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
    case dgstSHA512: return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
    default: return "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  }
}

const char* DigestMethodOf(TSSLDgst d) {
  switch (d) {
    case dgstSHA256: return "http://www.w3.org/2001/04/xmlenc#sha256";
    case dgstSHA512: return "http://www.w3.org/2001/04/xmlenc#sha512";
    default: return "http://www.w3.org/2000/09/xmldsig#sha1";
  }
}

// The only state codes CodigoUFValido accepts; it searches them one by one, so their order does
// not matter.
constexpr int kCodigosUF[] = {12, 27, 16, 13, 29, 23, 53, 32, 52, 21, 51, 50, 31, 15, 25,
                              41, 26, 22, 33, 24, 43, 11, 14, 42, 35, 28, 17, 90, 91};

}  // namespace

bool XmlAssinado(std::string_view AXML) {
  // The test is a case-insensitive substring search, so any tag whose name starts with
  // "signature", in any case, counts.
  return platform::LowerAscii(AXML).find("<signature") != std::string::npos;
}

std::string MontarElementoSignature(std::string_view URI, bool IncluirX509Data,
                                    std::string_view IdSignature, std::string_view IdSignatureValue,
                                    TSSLDgst Digest) {
  std::string s;
  // Declaring the namespace as the default on Signature puts every child element in it without a
  // prefix.
  s += "<Signature xmlns=\"" + std::string(kDsigNamespace) + "\"" + std::string(IdSignature) + ">";
  s += "<SignedInfo><CanonicalizationMethod Algorithm=\"" + std::string(kC14N) + "\" />";
  s += "<SignatureMethod Algorithm=\"" + std::string(SignatureMethodOf(Digest)) + "\" />";
  // An empty URI gives URI="", the whole document; otherwise the id gets a leading "#", e.g. NFe1
  // gives URI="#NFe1".
  s += "<Reference URI=\"" + (URI.empty() ? std::string() : "#" + std::string(URI)) + "\">";
  // The enveloped transform comes first, so the Signature element is left out of what is
  // canonicalized and digested.
  s += "<Transforms><Transform Algorithm=\"" + std::string(kEnveloped) + "\" />";
  s += "<Transform Algorithm=\"" + std::string(kC14N) + "\" /></Transforms>";
  s += "<DigestMethod Algorithm=\"" + std::string(DigestMethodOf(Digest)) + "\" />";
  s += "<DigestValue></DigestValue></Reference></SignedInfo>";
  s += "<SignatureValue" + std::string(IdSignatureValue) + "></SignatureValue>";
  s += "<KeyInfo>";
  if (IncluirX509Data) s += "<X509Data><X509Certificate></X509Certificate></X509Data>";
  s += "</KeyInfo></Signature>";
  return s;
}

std::string ExtrairURI(std::string_view AXML, std::string_view docElement, std::string_view IdAttr) {
  const std::string attr = IdAttr.empty() ? std::string("Id") : std::string(IdAttr);
  std::size_t start = 0;
  if (!docElement.empty()) {
    start = AXML.find("<" + std::string(docElement));
    if (start == std::string_view::npos) return "";
  }
  // This is a case-sensitive text search for attr=, and the first match at or after start wins.
  const std::size_t at = AXML.find(attr + "=", start);
  if (at == std::string_view::npos) return "";
  // Only double quotes delimit the value: for Id="NFe1", open is the first quote after the name,
  // close is the next one, and NFe1 is returned.
  const std::size_t open = AXML.find('"', at + 2);
  if (open == std::string_view::npos)
    throw EFiscDFeException("Não encontrei inicio do URI: aspas inicial");
  const std::size_t close = AXML.find('"', open + 1);
  if (close == std::string_view::npos)
    throw EFiscDFeException("Não encontrei inicio do URI: aspas final");
  return std::string(AXML.substr(open + 1, close - open - 1));
}

bool CNPJValido(std::string_view CNPJ) { return DocumentoCNPJValido(CNPJ); }

bool CPFValido(std::string_view CPF) { return DocumentoCPFValido(CPF); }

bool CodigoUFValido(int cUF) {
  for (int c : kCodigosUF)
    if (c == cUF) return true;
  return false;
}

void LocalizarMunicipioIBGE(int cMun, std::string& UF, std::string_view pastaCache,
                            std::string& xMun, bool raiseErrors) {
  UF.clear();
  xMun.clear();
  const std::string code = std::to_string(cMun);
  // Codes shorter than two digits, or whose first two digits are not a state code (e.g. 9999999),
  // return both outputs empty without a lookup.
  if (code.size() < 2 || !CodigoUFValido(std::stoi(code.substr(0, 2)))) return;
  try {
    TFiscIBGE& ibge = LookupIBGE(pastaCache);
    // Only the first city found is used.
    if (ibge.BuscarPorCodigo(cMun) > 0) {
      UF = ibge.Cidades().front().UF;
      xMun = ibge.Cidades().front().Municipio;
    }
  } catch (const std::exception& e) {
    // Both outputs are cleared again so a partly filled pair is never returned; the message is
    // rethrown only when raiseErrors is set.
    UF.clear();
    xMun.clear();
    if (raiseErrors) throw EFiscDFeException(e.what());
  }
}

int CodigoUFIBGE(std::string_view UF, std::string_view pastaCache) {
  const int code = LookupIBGE(pastaCache).UFToCodUF(UF);
  return code < 0 ? 0 : code;
}

std::int64_t NumeroDaChaveAcesso(std::string_view AChave) {
  const std::string digits = platform::OnlyDigits(AChave);
  // Digits 21-22 (1-based) hold the model. Model 59 reads 6 digits from offset 31 and any other
  // model 9 digits from offset 25; a key too short gives an empty part and so 0.
  const std::string model = digits.size() >= 22 ? digits.substr(20, 2) : std::string();
  std::string part;
  if (model == "59")
    part = digits.size() > 31 ? digits.substr(31, 6) : std::string();
  else
    part = digits.size() > 25 ? digits.substr(25, 9) : std::string();
  return platform::TryParseInt(part).value_or(0);
}

}  // namespace quenlo
