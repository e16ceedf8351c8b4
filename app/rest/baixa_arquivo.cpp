#include "app/rest/baixa_arquivo.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/rest/http_get.h"
#include "platform/http/exchange.h"

namespace quenlo {

bool BaixaArquivo(const std::string& url, const std::string& arquivo) {
  try {
    platform::http::ExchangeRequest pedido;
    pedido.url = url;
    pedido.userAgent = AgenteDoPrograma();
    pedido.useEnvironmentProxy = true;
    std::string corpo;
    // A failed connection writes no bytes: the file is still created, empty.
    if (!HttpGet(pedido, corpo).Ok()) corpo.clear();
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    if (!saida) return false;
    saida.write(corpo.data(), static_cast<std::streamsize>(corpo.size()));
    saida.close();
    if (!saida) return false;
    std::error_code erro;
    const auto tamanho = std::filesystem::file_size(arquivo, erro);
    return !erro && tamanho > 0;
  } catch (...) {
    return false;
  }
}

}  // namespace quenlo
