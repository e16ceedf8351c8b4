/*
 * Reads a state's GNRE configuration reply from Leitor.Arquivo into the public fields. The root
 * group is extracted first, and the plain fields are read from it. When the state asks for a
 * revenue code, the receitas group is handed to InfReceita, and the detail requirements are read
 * from that group. Any conversion failure ends the read with false, and fields set before it keep
 * their values.
 */
#include "services/gnre/config_uf.h"

#include <exception>

#include "dfe/enum_conversion.h"
#include "platform/text/ascii.h"
#include "services/gnre/elemento_exato.h"

namespace quenlo {

bool TTConfigUf::LerXml() {
  try {
    // Resets the reader's group to the whole file so the level-1 extraction searches all of it.
    Leitor.Grupo = Leitor.Arquivo;
    if (Leitor.rExtrai(1, "ns1:TConfigUf").empty()) return false;
    // A copy of the root group's text for the exact-element reads below.
    const std::string raiz = Leitor.Grupo;
    bool ok = false;
    // The success flag from the conversion is ignored here.
    Ambiente = CodigoParaAmbiente(ok, Leitor.rCampo(tcStr, "ns1:ambiente").AsString());
    Uf = Leitor.rCampo(tcStr, "ns1:Uf").AsString();
    // The 64-bit reading is narrowed to int.
    codigo = static_cast<int>(Leitor.rCampo(tcInt, "ns1:codigo").AsInt64());
    descricao = Leitor.rCampo(tcStr, "ns1:descricao").AsString();
    exigeUfFavorecida = LerElementoExato(raiz, "ns1:exigeUfFavorecida");
    exigeReceita = LerElementoExato(raiz, "ns1:exigeReceita");

    // "s" and "S" both count as asking for a revenue code; any other text skips the revenue part.
    if (platform::UpperAscii(exigeReceita) == "S") {
      const std::string receitas = Leitor.rExtrai(2, "ns1:receitas");
      // An empty receitas group leaves InfReceita and the detail requirements unread.
      if (!receitas.empty()) {
        InfReceita.Leitor.Arquivo = receitas;
        InfReceita.LerXml();
        // The first revenue code's requirements stand for the state's.
        if (receitas.find("<ns1:receita ") != std::string::npos ||
            receitas.find("<ns1:receita>") != std::string::npos) {
          exigeDetalhamentoReceita = LerElementoExato(receitas, "ns1:exigeDetalhamentoReceita");
          exigeContribuinteEmitente = LerElementoExato(receitas, "ns1:exigeContribuinteEmitente");
          exigeProduto = LerElementoExato(receitas, "ns1:exigeProduto");
          exigePeriodoReferencia = LerElementoExato(receitas, "ns1:exigePeriodoReferencia");
          exigePeriodoApuracao = LerElementoExato(receitas, "ns1:exigePeriodoApuracao");
          exigeParcela = LerElementoExato(receitas, "ns1:exigeParcela");
          exigeDocumentoOrigem = LerElementoExato(receitas, "ns1:exigeDocumentoOrigem");
          exigeContribuinteDestinatario =
              LerElementoExato(receitas, "ns1:exigeContribuinteDestinatario");
          exigeDataVencimento = LerElementoExato(receitas, "ns1:exigeDataVencimento");
          exigeDataPagamento = LerElementoExato(receitas, "ns1:exigeDataPagamento");
          exigeConvenio = LerElementoExato(receitas, "ns1:exigeConvenio");
        }
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quenlo
