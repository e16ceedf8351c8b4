#pragma once
// Replies of the insurers' endorsement services, for scripting a FakeServer.
#include <string>

namespace quenlo::testing {

// A SOAP 1.1 envelope whose Body holds `corpo`.
std::string EnvelopeSoap11(const std::string& corpo);

// ATM's reply to operation `operacao` ("averbaCTe", ...): the Body holds
// "<ns1:" + operacao + "Response>" wrapping `response` (the Response group).
std::string RespostaATM(const std::string& operacao, const std::string& response);

// ELT's upload reply: one "FileUploadResult" element with the result fields.
std::string RespostaELT(const std::string& codigo, const std::string& resultado,
                        const std::string& protocolo = "",
                        const std::string& dataHora = "");

}  // namespace quenlo::testing
