#pragma once
// The endorsement component's member of the framework's exception family.
#include "dfe/exceptions.h"

namespace quenlo {

class EFiscANeException : public EFiscDFeException {
 public:
  using EFiscDFeException::EFiscDFeException;
};

// Texts the endorsement unit raises or records.
inline constexpr const char* kNenhumaSeguradoraSelecionada = "Nenhuma seguradora selecionada";
inline constexpr const char* kAOwnerDeveSerTFiscANe = "AOwner deve ser do tipo TFiscANe";
inline constexpr const char* kSeguradoraNaoSelecionada = "Seguradora não selecionada";
inline constexpr const char* kServicoNaoImplementado =
    "Serviço não implementado para esta seguradora.";

}  // namespace quenlo
