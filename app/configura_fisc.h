#pragma once
// Reads the company's settings into the CT-e and NF-e components of the main
// window, which the configuration then copies into the working components.
// Each routine catches its own failures, shows them and lets the caller go
// on.
#include <string>
#include <string_view>

#include "app/fisc_documentos_plataforma.h"
#include "platform/db/query.h"

namespace quenlo {

inline constexpr std::string_view kArquivoConfigKP = "CONFIGKP.INI";

// "Situação Atípica encontrado no Sistema" + two carriage returns + message.
std::string TextoSituacaoAtipicaConfiguracao(std::string_view mensagem);

// The certificate of the CT-e component: the company's PFX file (from
// DADOSSIS.CER_DIR/CER_SENHA, read through `auxiliar`) or, without one, the
// serial of [CERTIFICADO] SerieCertificado. Its UF becomes "MG".
void ConfiguraCertificado(TFiscCTe& FiscCTe, std::string_view pastaEmpresa, std::string_view arquivoIni,
                          platform::db::Query& auxiliar, std::string_view pastaSistema);

// [WebService]/[Proxy]/[CTe] of the INI into the CT-e component; writes the
// [WebService] keys back. False (after a message) on failure.
bool ConfiguraFiscCTe(TFiscCTe& FiscCTe, std::string_view pastaEmpresa, std::string_view arquivoIni);

// The NF-e counterpart: also [Fisc_NFe], [Fisc_conf] and [NFCe]; writes
// every key back, the proxy password scrambled.
bool ConfiguraFiscNFe(TFiscNFe& FiscNFe, TModeloNFe modelo, std::string_view pastaEmpresa,
                      std::string_view arquivoIni);

}  // namespace quenlo
