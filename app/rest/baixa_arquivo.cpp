/*
 * Downloads one address into one file through HttpGet, passing each body block to an output
 * stream. Each call to the destination's inicia closes and truncates the file, so writing always
 * starts from an empty file. The download counts only when the exchange completed, the stream
 * stayed good and the file is not empty. Any other outcome, a caught exception included, removes
 * the file and returns false.
 */
#include "app/rest/baixa_arquivo.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/rest/http_get.h"
#include "platform/http/exchange.h"
#include "platform/ui/ui.h"

namespace quenlo {

bool BaixaArquivo(const std::string& url, const std::string& arquivo, const LimitesDownload& limites) {
  std::error_code erro;
  try {
    platform::http::ExchangeRequest pedido;
    pedido.url = url;
    pedido.userAgent = AgenteDoPrograma();
    pedido.useEnvironmentProxy = true;
    pedido.maxBodyBytes = limites.bytes;
    pedido.totalTimeoutMs = limites.milissegundos;
    pedido.onPoll = [] { platform::CurrentUi().ProcessEvents(); };

    std::ofstream saida;
    DestinoResposta destino;
    destino.inicia = [&] {
      saida.close();
      saida.clear();
      saida.open(arquivo, std::ios::binary | std::ios::trunc);
      return static_cast<bool>(saida);
    };
    destino.escreve = [&](std::string_view bloco) {
      saida.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));
      return static_cast<bool>(saida);
    };
    const bool completo = HttpGet(pedido, destino).Ok();
    saida.close();
    if (completo && saida) {
      const auto tamanho = std::filesystem::file_size(arquivo, erro);
      if (!erro && tamanho > 0) return true;
    }
  } catch (...) {
  }
  // Reached on every failure path, so a partial or empty file is never left behind; the error code
  // keeps remove from throwing.
  std::filesystem::remove(arquivo, erro);
  return false;
}

}  // namespace quenlo
