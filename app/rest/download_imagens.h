#pragma once
// Operation 7: a picture for each ERP product that has a GTIN and no picture
// yet, fetched from the public picture service and stored as P<code>.png in
// the ERP's image folder. Every product handled is marked in ITEM
// (IMPIMG_WEB = "S") so it is not asked for again, whether a picture came or
// not. Progress shows in the wait window; the summary goes into the main
// window's "Retorno" memo.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock/clock.h"

class QPlainTextEdit;

namespace quenlo {

class Tdtm_DFE;

struct BaixaImagensOpcoes {
  std::string primeiroProduto;  // argument 4 of the run: first product code
  std::string ultimoProduto;    // argument 5: last product code
  // Base address of the picture service ("http://host:9000"); empty: the
  // program's configured one.
  std::string enderecoServico;
  // The main window's Escape flag (vSair_usuario_pressionou_esc), read
  // before each product; empty: never set.
  std::function<bool()> usuarioPressionouEsc;
  // Waits the pause between downloads; null: the process sleeper.
  platform::Sleeper* pausa = nullptr;
};

// The pause after each download, so the service gets one request a second at most.
inline constexpr int kPausaEntreDownloadsMs = 1000;

// The whole operation (BaixaImagensProdutos). The summary is written to
// `MemoDados` also when a failure stops the loop; the failure then goes on to
// the caller.
void BaixaImagensProdutos(Tdtm_DFE& dtm, QPlainTextEdit& MemoDados, const BaixaImagensOpcoes& opcoes);

// The folder pictures go to: the system folder's "img" when the system
// parameter NO_REG 14, CHAVE 406 is "1", else the company folder. Native path
// with a trailing '/'.
std::string PastaImagensProdutos(Tdtm_DFE& dtm);

// The service's address of one GTIN: base + "/api/gtin/" + the GTIN without
// surrounding blanks, every character but letters, digits and "-._~"
// percent-encoded so the text stays one path segment.
std::string EnderecoImagemGtin(const std::string& base, const std::string& gtin);

// "hh:mm:ss" of a duration (hours beyond 24 keep counting).
std::string DuracaoHoraMinutoSegundo(std::int64_t milissegundos);

}  // namespace quenlo
