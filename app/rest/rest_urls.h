#pragma once
// Base addresses of every REST service the program talks to. Each one has a
// built-in default and a key in "QuenloREST.ini" beside the executable
// (section "REST"); a non-empty value there replaces the default, so a site,
// the demo or a test can point a client at another host without a rebuild.
// Callers append their own paths ("/api/ciot/v3/emitir", "/api/gtin/...").
#include <string>
#include <string_view>

namespace quenlo {

struct RestUrl {
  std::string_view key;         // key in section "REST" of QuenloREST.ini
  std::string_view padrao;      // built-in default, without a trailing '/'
};

inline constexpr std::string_view kArquivoUrlsRest = "QuenloREST.ini";
inline constexpr std::string_view kSecaoUrlsRest = "REST";

// CIOT, Ailog API version 3 (the service lives under "/AilogBankService").
inline constexpr RestUrl kUrlAilogProducao{"AilogProducao",
                                           "https://api.ailog.com.br/AilogBankService"};
inline constexpr RestUrl kUrlAilogHomologacao{"AilogHomologacao",
                                              "https://hml-api.ailog.com.br/AilogBankService"};
// CIOT, ANTT API (client certificate; the service lives under "/pefServices/api").
inline constexpr RestUrl kUrlAnttProducao{"AnttProducao",
                                          "https://pefservices.antt.gov.br/pefServices/api"};
inline constexpr RestUrl kUrlAnttHomologacao{"AnttHomologacao",
                                             "https://hml-pefservices.antt.gov.br/pefServices/api"};
// Product pictures by GTIN (plain HTTP on port 9000; the caller appends "/api/gtin/" + GTIN).
inline constexpr RestUrl kUrlImagensProdutos{"ImagensProdutos",
                                             "http://www.eanpictures.com.br:9000"};
// Tax-classification table (client certificate; the caller appends
// "/api/v1/consultas/classTrib").
inline constexpr RestUrl kUrlClassTrib{"ClassTrib", "https://cff.svrs.rs.gov.br"};

// The base address to use now: the value of `url.key` in QuenloREST.ini in the
// program folder when the file has a non-empty one (blanks and trailing '/'
// removed), else the default. The file is read on every call.
std::string UrlRest(const RestUrl& url);

// Full path of QuenloREST.ini (program folder).
std::string CaminhoArquivoUrlsRest();

}  // namespace quenlo
