#pragma once
// Base addresses of every REST service the program talks to. Each one has a
// key in "QuenloREST.ini" beside the executable (section "REST"); a non-empty
// value there replaces the built-in default, so a site, the demo or a test
// can point a client at another host without a rebuild. Only the services'
// known public hosts are built in; the others must be configured.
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

// CIOT, Ailog API version 3: the provider's host followed by
// "/AilogBankService". The provider hands its hosts to its clients: no default.
inline constexpr RestUrl kUrlAilogProducao{"AilogProducao", ""};
inline constexpr RestUrl kUrlAilogHomologacao{"AilogHomologacao", ""};
// CIOT, ANTT API (client certificate): the host followed by
// "/pefServices/api". No default: the hosts come with the ANTT's enrolment.
inline constexpr RestUrl kUrlAnttProducao{"AnttProducao", ""};
inline constexpr RestUrl kUrlAnttHomologacao{"AnttHomologacao", ""};
// Product pictures by GTIN (plain HTTP on port 9000; the caller appends "/api/gtin/" + GTIN).
inline constexpr RestUrl kUrlImagensProdutos{"ImagensProdutos",
                                             "http://www.eanpictures.com.br:9000"};
// Tax-classification table (client certificate; the caller appends
// "/api/v1/consultas/classTrib").
inline constexpr RestUrl kUrlClassTrib{"ClassTrib", "https://cff.svrs.rs.gov.br"};

// The base address to use now: the value of `url.key` in QuenloREST.ini in the
// program folder when the file has a non-empty one (blanks and trailing '/'
// removed), else the default (possibly empty). The file is read on every call.
std::string UrlRest(const RestUrl& url);

// UrlRest, for a call about to be made: platform::Exception
// "URL não definida para: <key> ..." naming the file and section to fill in
// when there is none.
std::string UrlRestInformada(const RestUrl& url);

// Full path of QuenloREST.ini (program folder).
std::string CaminhoArquivoUrlsRest();

}  // namespace quenlo
