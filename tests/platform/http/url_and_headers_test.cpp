#include <gtest/gtest.h>

#include "platform/http/error_codes.h"
#include "platform/http/header_list.h"
#include "platform/http/url.h"

namespace quenlo::platform::http {
namespace {

struct UrlCase {
  const char* url;
  const char* prot;
  const char* host;
  const char* port;
  const char* uri;
};

TEST(SplitUrl, SplitsSchemeHostPortAndPathWithQuery) {
  const UrlCase cases[] = {
      {"https://gnre.pe.gov.br/gnreWS/services/Lote", "https", "gnre.pe.gov.br", "443",
       "/gnreWS/services/Lote"},
      {"https://h.example:8443/a/b?x=1&y=/2", "https", "h.example", "8443", "/a/b?x=1&y=/2"},
      {"http://h.example:80/p", "http", "h.example", "80", "/p"},
      {"HTTPS://h.example:80", "HTTPS", "h.example", "80", "/"},
      {"h.example/path", "http", "h.example", "80", "/path"},
      {"https://user:secret@h.example/p", "https", "h.example", "443", "/p"},
      {"https://[::1]:9443/ws", "https", "[::1]", "9443", "/ws"},
      {"https://[::1]/ws", "https", "[::1]", "443", "/ws"},
      {"https:///only-path", "https", "localhost", "443", "/only-path"},
      {"ftp://files.example/x", "ftp", "files.example", "21", "/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const UrlParts parts = SplitUrl(c.url);
    EXPECT_EQ(parts.prot, c.prot);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.uri, c.uri);
  }
}

TEST(PortNumber, FallsBackToTheSchemeDefault) {
  EXPECT_EQ(PortNumber("8443", "https"), 8443);
  EXPECT_EQ(PortNumber("0", "https"), 443);
  EXPECT_EQ(PortNumber("abc", "http"), 80);
  EXPECT_EQ(PortNumber("70000", "HTTPS"), 443);
}

TEST(HeaderList, ReplacingAHeaderKeepsItsPlace) {
  HeaderList list;
  list.Add("Authorization", "Bearer a");
  list.Add("Content-Type", "text/xml");
  list.Add("Authorization", "Bearer b");
  list.Insert(0, "Host: h");
  EXPECT_EQ(list.Text(), "Host: h\r\nAuthorization: Bearer b\r\nContent-Type: text/xml\r\n");
  EXPECT_EQ(list.Value("content-type"), "text/xml");
  EXPECT_EQ(list.Value("Accept"), "");
}

TEST(WinInetErrorText, FixedTextsAndUnknownCodes) {
  EXPECT_EQ(WinInetErrorText(12002), "Erro: 12002 - TimeOut de Requisição");
  EXPECT_EQ(WinInetErrorText(12029), "Erro: 12029 - Conexão com o Servidor falhou");
  EXPECT_EQ(WinInetErrorText(12175),
            "Erro: 12175 - Um ou mais erros foram encontrados no certificado Secure Sockets Layer "
            "(SSL) enviado pelo servidor");
  EXPECT_EQ(WinInetErrorText(12999), "Erro: 12999 - ");
  EXPECT_EQ(WinInetErrorText(0), "");
  // Codes outside the table show the HTTP library's reason; the table wins.
  EXPECT_EQ(WinInetErrorText(12004, "Failed writing body"), "Erro: 12004 - Failed writing body");
  EXPECT_EQ(WinInetErrorText(12002, "Timeout was reached"), "Erro: 12002 - TimeOut de Requisição");
}

}  // namespace
}  // namespace quenlo::platform::http
