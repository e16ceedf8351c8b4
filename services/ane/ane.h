#pragma once
// TANe: the data of one document to endorse with an insurer.
#include <string>

namespace quenlo {

struct TANe {
  std::string usuario;
  std::string senha;
  std::string codatm;
  std::string NomeArq;  // file name of the document's XML
  std::string CNPJ;     // emitter CNPJ
  std::string xmlDFe;   // the document's XML text
  // Used only by insurer ATM's mail-back request.
  std::string aplicacao;
  std::string assunto;
  std::string remetentes;
  std::string destinatarios;
  std::string corpo;
  std::string chave;
  std::string chaveresp;
};

}  // namespace quenlo
