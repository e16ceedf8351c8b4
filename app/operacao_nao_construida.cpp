/*
 * Maps operation codes to display names and tells the person, in an information message, that an
 * operation is not available in this version.
 */
#include "app/operacao_nao_construida.h"

#include "platform/ui/ui.h"

namespace quenlo {

std::string NomeOperacao(int codigo) {
  switch (codigo) {
    case 1: return "Averbação de CT-e";
    case 2: return "Averbação de MDF-e";
    case 3: return "Averbação de CT-e pelo portal Porto Seguro";
    case 4: return "GNRE";
    case 5: return "Consulta GTIN";
    case 6: return "Consulta GTIN em lote";
    case 7: return "Download de imagens de produtos";
    case 8: return "Download da tabela de classificação tributária (cClassTrib)";
    case 20: return "CIOT";
    // Any other code still yields a name, so OperacaoNaoConstruida always has a message to show.
    default: return "desconhecida";
  }
}

void OperacaoNaoConstruida(int codigo) {
  platform::CurrentUi().Message("Operação " + std::to_string(codigo) + " (" + NomeOperacao(codigo) +
                                    ") ainda não está disponível nesta versão do programa.",
                                platform::MessageKind::Information);
}

}  // namespace quenlo
