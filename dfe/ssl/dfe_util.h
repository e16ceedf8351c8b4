#pragma once
// Free-standing routines of the fiscal-document framework: the signature
// template and the signed element's identifier, the signed-text test, CNPJ and
// CPF tests, IBGE state and municipality lookups and the document number of an
// access key.
#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/enums.h"

namespace quenlo {

// True when the text, lower-cased, contains "<signature".
bool XmlAssinado(std::string_view AXML);

// The Signature element the signer fills in. IdSignature and IdSignatureValue
// are complete attributes with their leading blank, or empty.
std::string MontarElementoSignature(std::string_view URI, bool IncluirX509Data = true,
                                    std::string_view IdSignature = "",
                                    std::string_view IdSignatureValue = "",
                                    TSSLDgst Digest = dgstSHA1);

// The value of the identifier attribute (IdAttr, "Id" when empty) of the
// element docElement (the first element when empty); "" when there is none.
// Raises EFiscDFeException when the value's quotes are missing.
std::string ExtrairURI(std::string_view AXML, std::string_view docElement = "",
                       std::string_view IdAttr = "");

bool CNPJValido(std::string_view CNPJ);
bool CPFValido(std::string_view CPF);
bool CodigoUFValido(int cUF);

// Municipality name and state of an IBGE code; both empty when nothing is
// found. The lookup never fails with the embedded table; `raiseErrors` is
// kept for callers that ask.
void LocalizarMunicipioIBGE(int cMun, std::string& UF, std::string_view pastaCache,
                            std::string& xMun, bool raiseErrors = false);
// The state's IBGE code, 0 when the abbreviation has none.
int CodigoUFIBGE(std::string_view UF, std::string_view pastaCache = "");

// The document number held in a 44-digit access key; 0 when unreadable.
std::int64_t NumeroDaChaveAcesso(std::string_view AChave);

}  // namespace quenlo
