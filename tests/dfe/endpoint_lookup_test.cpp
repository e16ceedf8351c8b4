/*
 * Tests how endpoint lists are read and searched. A list's text comes from SetParams, from an
 * embedded resource, or from an .ini file in QUENLO_PROGRAM_DIR, and that file replaces the
 * resource entirely. LerServicoDeParams builds a section name from modelo, UF and a P or H
 * environment letter. It follows Usar redirects and picks the highest service key version not
 * above the one asked. It then fills the namespace and SOAPAction from the sections named by the
 * WSDL and SoapAction keys. The store is read once per component, so the list source must be set
 * before the first lookup.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dfe/embedded_resources.h"
#include "dfe/exceptions.h"
#include "tests/dfe/componente_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// Section names follow modelo_UF_P (production) or modelo_UF_H (homologation). AC and AL redirect
// to each other. AP redirects to its own name in lower case, which is still a loop because names
// compare ignoring case. MG redirects to a section that does not exist. RS has no Consulta key. AM
// redirects to a name that is a suffix of its own.
constexpr const char* kLista = R"(; test list
[Teste_PE_P]
Recepcao_1.00 = https://h/r100
Recepcao_2.00=https://h/r200
Recepcao=https://h/plain
WSDL=Teste_WSDL
SoapAction=Teste_Action

[Teste_WSDL]
Recepcao_1.00=ns100
Recepcao_2.00=ns200

[Teste_Action]
Recepcao_1.00=act100
Recepcao_2.00=act200

[Teste_SP_H]
Usar=Teste_SVRS_H

[Teste_SVRS_H]
Consulta_1.00=https://h/svrs

[Teste_AC_H]
Usar=Teste_AL_H
[Teste_AL_H]
Usar=Teste_AC_H

[Teste_AP_H]
Usar=teste_ap_h

[Teste_MG_H]
Usar=Teste_Inexistente

[Teste_RS_H]
Outro_1.00=https://h/outro

; A name that merely contains an earlier section's name is no loop.
[Teste_AM_H]
Usar=AM_H
[AM_H]
Consulta_1.00=https://h/am
)";

// One row of the table. When erro is non-null the test expects that exception text, and the other
// expected fields are ignored.
struct Lookup {
  const char* modelo;
  const char* uf;
  TFiscTipoAmbiente ambiente;
  const char* servico;
  double versao;
  // Expected outcome: a URL with version, namespace and action, or an error.
  const char* url;
  // The version written back into the caller's variable, which is the version of the key actually
  // used.
  double versaoFinal;
  const char* namespaceUri;
  const char* soapAction;
  const char* erro;
};

TEST(EndpointLookup, FindsUrlVersionNamespaceAndActionOrFailsWithItsMessage) {
  // Tracing the second row: Recepcao_1.50 does not exist, and the highest listed version not above
  // 1.50 is 1.00. That gives r100, version 1.00, and ns100/act100 from the sections named by WSDL
  // and SoapAction. In the fifth row the lowercase modelo, UF and service still find Teste_PE_P,
  // so matching ignores case.
  const Lookup cases[] = {
      {"Teste", "PE", taProducao, "Recepcao", 2.00, "https://h/r200", 2.00, "ns200", "act200", nullptr},
      {"Teste", "PE", taProducao, "Recepcao", 1.50, "https://h/r100", 1.00, "ns100", "act100", nullptr},
      {"Teste", "PE", taProducao, "Recepcao", 9.00, "https://h/r200", 2.00, "ns200", "act200", nullptr},
      // Below every listed version: the plain key; no fitting namespace key.
      {"Teste", "PE", taProducao, "Recepcao", 0.50, "https://h/plain", 0.50, "", "", nullptr},
      {"teste", "pe", taProducao, "RECEPCAO", 2.00, "https://h/r200", 2.00, "ns200", "act200", nullptr},
      {"Teste", "SP", taHomologacao, "Consulta", 1.00, "https://h/svrs", 1.00, "", "", nullptr},
      {"Teste", "AM", taHomologacao, "Consulta", 1.00, "https://h/am", 1.00, "", "", nullptr},
      {"Teste", "AC", taHomologacao, "Consulta", 1.00, nullptr, 0, nullptr, nullptr,
       "Redirecionamento circular detectado: Sessão \"Teste_AC_H\" no arquivo \"ListaTeste\""},
      {"Teste", "AP", taHomologacao, "Consulta", 1.00, nullptr, 0, nullptr, nullptr,
       "Redirecionamento circular detectado: Sessão \"teste_ap_h\" no arquivo \"ListaTeste\""},
      {"Teste", "MG", taHomologacao, "Consulta", 1.00, nullptr, 0, nullptr, nullptr,
       "Sessão \"Teste_Inexistente\", não encontrada no arquivo \"ListaTeste\""},
      {"Teste", "TO", taHomologacao, "Consulta", 1.00, nullptr, 0, nullptr, nullptr,
       "Sessão \"Teste_TO_H\", não encontrada no arquivo \"ListaTeste\""},
      {"Teste", "PE", taHomologacao, "Recepcao", 1.00, nullptr, 0, nullptr, nullptr,
       "Sessão \"Teste_PE_H\", não encontrada no arquivo \"ListaTeste\""},
      {"Teste", "RS", taHomologacao, "Consulta", 1.00, nullptr, 0, nullptr, nullptr,
       "URL para o serviço \"Consulta\" não encontrada na sessão \"Teste_RS_H\" no arquivo "
       "\"ListaTeste\""},
      {"Teste", "", taHomologacao, "Consulta", 1.00, nullptr, 0, nullptr, nullptr,
       "UF não pode ser vazia"},
      {"", "SP", taHomologacao, "Consulta", 1.00, nullptr, 0, nullptr, nullptr,
       "ModeloDFe não pode ser vazio"},
  };
  // Every row shares one component and one list. The resource name only appears in error messages.
  auto dfe = Criar<TComponenteTeste>();
  dfe->Configuracoes().WebServices().SetResourceName("ListaTeste");
  dfe->Configuracoes().WebServices().SetParams(kLista);
  for (const Lookup& c : cases) {
    SCOPED_TRACE(std::string(c.modelo) + "_" + c.uf + " " + c.servico);
    double versao = c.versao;
    // The outputs start as "x", so an expected "" proves the lookup clears namespace and action
    // when no key fits, rather than leaving them untouched.
    std::string url = "x", servico = "x", action = "x";
    if (c.erro) {
      try {
        dfe->LerServicoDeParams(c.modelo, c.uf, c.ambiente, c.servico, versao, url, servico,
                                action);
        ADD_FAILURE() << "no exception";
      } catch (const EFiscDFeException& e) {
        // The whole text is compared, including the section name as spelled in the list (lowercase
        // teste_ap_h) and the list's resource name.
        EXPECT_EQ(std::string(e.what()), c.erro);
      }
      continue;
    }
    dfe->LerServicoDeParams(c.modelo, c.uf, c.ambiente, c.servico, versao, url, servico, action);
    EXPECT_EQ(url, c.url);
    EXPECT_DOUBLE_EQ(versao, c.versaoFinal);
    EXPECT_EQ(servico, c.namespaceUri);
    EXPECT_EQ(action, c.soapAction);
  }
}

TEST(EndpointLookup, KeyLookupWithinOneSection) {
  auto dfe = Criar<TComponenteTeste>();
  // Svc_1.00, svc_1.50 and SVC_1.5 are three keys with only two distinct versions, differing in
  // case. Svc_x has a suffix that is not a number, so it counts as no version.
  dfe->Configuracoes().WebServices().SetParams(
      "[S]\nSvc_1.00=a\nsvc_1.50=b\nSVC_1.5=c\nSvc_x=d\nSvc=plain\n");
  struct Case {
    double pedida;
    const char* url;
    double achada;
  } cases[] = {
      {1.50, "b", 1.50},   // the exact key
      {1.70, "b", 1.50},   // of two keys of one version the first in file order
      {1.20, "a", 1.00},
      {0.90, "plain", 0},  // "Svc_x" is no version
  };
  for (const Case& c : cases) {
    double versao = c.pedida;
    std::string url;
    // Section "s" finds "[S]", because section names compare ignoring case. When the plain key is
    // used, this method writes version 0, whereas LerServicoDeParams above kept 0.50.
    dfe->LerServicoChaveDeParams("s", "Svc", versao, url);
    EXPECT_EQ(url, c.url) << c.pedida;
    EXPECT_DOUBLE_EQ(versao, c.achada) << c.pedida;
  }
  // For a section that does not exist, this method returns an empty URL and leaves the version
  // alone, with no exception, unlike LerServicoDeParams.
  double versao = 1.0;
  std::string url = "x";
  dfe->LerServicoChaveDeParams("Nenhuma", "Svc", versao, url);
  EXPECT_EQ(url, "");
  EXPECT_DOUBLE_EQ(versao, 1.0);
}

TEST(EndpointLookup, AListBesideTheProgramReplacesTheEmbeddedOneWhole) {
  TempDir pasta;
  // EnvVar points the program folder at an empty temporary folder for this scope. No file is there
  // yet, so only the embedded resource can answer.
  EnvVar programa("QUENLO_PROGRAM_DIR", pasta.Path());

  auto embutida = Criar<TComponenteTeste>();
  embutida->Configuracoes().WebServices().SetResourceName("FiscServicosExemplo");
  EXPECT_EQ(embutida->LerURLDeParams("Exemplo", "RJ", taHomologacao, "Consulta", 1.0),
            "https://127.0.0.1:8443/exemplo/consulta");

  WriteFileBytes(pasta / "FiscServicosExemplo.ini",
                 "[Exemplo_SP_H]\r\nConsulta_1.00=https://127.0.0.1:9/arquivo\r\n");
  // A new component is needed because each component reads its list only once, so reusing embutida
  // would keep serving the embedded list.
  auto doArquivo = Criar<TComponenteTeste>();
  doArquivo->Configuracoes().WebServices().SetResourceName("FiscServicosExemplo");
  EXPECT_EQ(doArquivo->LerURLDeParams("Exemplo", "SP", taHomologacao, "Consulta", 1.0),
            "https://127.0.0.1:9/arquivo");
  // No merging: a section only the embedded list has is gone, and the
  // message still names the list by its resource name.
  try {
    doArquivo->LerURLDeParams("Exemplo", "RJ", taHomologacao, "Consulta", 1.0);
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(),
                 "Sessão \"Exemplo_RJ_H\", não encontrada no arquivo \"FiscServicosExemplo\"");
  }
}

// The list beside the program is edited by hand on Windows: it may come in
// Windows-1252 or in UTF-8 with or without a byte-order mark, and the first
// section must be found in every case.
TEST(EndpointLookup, AListBesideTheProgramInEachEncodingAWindowsEditorSaves) {
  struct Caso {
    const char* nome;
    std::string bytes;
  };
  const Caso casos[] = {
      {"windows-1252", "[Exemplo_SP_H]\r\nConsulta_1.00=https://127.0.0.1:9/s\xE3o\r\n"},
      {"utf-8", "[Exemplo_SP_H]\r\nConsulta_1.00=https://127.0.0.1:9/s\xC3\xA3o\r\n"},
      {"utf-8 with byte-order mark",
       "\xEF\xBB\xBF[Exemplo_SP_H]\r\nConsulta_1.00=https://127.0.0.1:9/s\xC3\xA3o\r\n"},
      {"byte-order mark and a blank line",
       "\xEF\xBB\xBF\r\n[Exemplo_SP_H]\r\nConsulta_1.00=https://127.0.0.1:9/s\xC3\xA3o\r\n"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Each encoding gets its own folder and a fresh component, so no list from an earlier case can
    // be cached.
    TempDir pasta;
    EnvVar programa("QUENLO_PROGRAM_DIR", pasta.Path());
    WriteFileBytes(pasta / "FiscServicosExemplo.ini", caso.bytes);
    auto dfe = Criar<TComponenteTeste>();
    dfe->Configuracoes().WebServices().SetResourceName("FiscServicosExemplo");
    // The expected URL is the same UTF-8 text in all four cases. That shows the Windows-1252 byte
    // is converted, and that a byte-order mark or a leading blank line does not hide the section.
    EXPECT_EQ(dfe->LerURLDeParams("Exemplo", "SP", taHomologacao, "Consulta", 1.0),
              "https://127.0.0.1:9/s\xC3\xA3o");
  }
}

TEST(EndpointLookup, AMissingEmbeddedListIsAnError) {
  TempDir pasta;
  EnvVar programa("QUENLO_PROGRAM_DIR", pasta.Path());
  auto dfe = Criar<TComponenteTeste>();
  dfe->Configuracoes().WebServices().SetResourceName("NaoExiste");
  // The empty folder rules out a file fallback. The check uses the base class, which
  // EFiscDFeException also derives from.
  EXPECT_THROW(dfe->LerURLDeParams("X", "SP", taHomologacao, "Y", 1.0), platform::Exception);
}

TEST(EndpointLookup, TheStoreIsReadOnceUntilReloadedOnPurpose) {
  auto dfe = Criar<TComponenteTeste>();
  TWebServicesConf& ws = dfe->Configuracoes().WebServices();
  ws.SetParams("[T_SP_H]\nS=https://h/um\n");
  EXPECT_EQ(dfe->LerURLDeParams("T", "SP", taHomologacao, "S", 0), "https://h/um");
  ws.SetParams("[T_SP_H]\nS=https://h/dois\n");
  // A SetParams call after the first lookup does not reach the store already loaded.
  EXPECT_EQ(dfe->LerURLDeParams("T", "SP", taHomologacao, "S", 0), "https://h/um");
  dfe->CarregarListaServicos(false);
  EXPECT_EQ(dfe->LerURLDeParams("T", "SP", taHomologacao, "S", 0), "https://h/dois");
}

// A host nobody runs a service on: the reserved names (RFC 2606, RFC 6761),
// the documentation domains, loopback and single-label names. Shipping one
// turns every call into a name-resolution failure instead of the system's
// own "URL not informed" message.
bool HostDeMarcador(std::string host) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // True when the host equals the suffix without its dot, or ends with the whole dotted suffix.
  // For example, "servico.example.com" matches ".example.com", but "notexample.com" does not,
  // because the dot is part of the suffix.
  const auto terminaEm = [&](const std::string& sufixo) {
    return host == sufixo.substr(1) || (host.size() > sufixo.size() && host.ends_with(sufixo));
  };
  for (const char* sufixo : {".invalid", ".example", ".test", ".localhost", ".local", ".example.com",
                             ".example.net", ".example.org", ".exemplo.com.br"})
    if (terminaEm(sufixo)) return true;
  // The no-dot rule covers "gnre" and "localhost". Any host starting with "127." also counts.
  return host.find('.') == std::string::npos || host.rfind("127.", 0) == 0 || host == "0.0.0.0";
}

// Hosts of every URL value of an endpoint list ("key=scheme://host[:port]/...").
std::vector<std::string> HostsDaLista(const std::string& lista) {
  std::vector<std::string> hosts;
  std::istringstream linhas(lista);
  for (std::string linha; std::getline(linhas, linha);) {
    // Lines without '=' (section headers, comments, blank lines) are skipped. The search for "://"
    // starts at the '=' so a key's text is never taken as a scheme.
    const std::size_t igual = linha.find('=');
    const std::size_t esquema = linha.find("://", igual == std::string::npos ? 0 : igual);
    if (igual == std::string::npos || esquema == std::string::npos) continue;
    const std::size_t inicio = esquema + 3;
    hosts.push_back(linha.substr(inicio, linha.find_first_of(":/\r", inicio) - inicio));
  }
  return hosts;
}

TEST(EndpointLookup, ShippedListsCarryNoPlaceholderHost) {
  // These rows check the predicate itself before it is trusted against the shipped lists.
  for (const char* host : {"averbacao.elt.invalid", "WWW.EXEMPLO.INVALID", "servico.example.com", "localhost",
                           "127.0.0.1", "gnre"})
    EXPECT_TRUE(HostDeMarcador(host)) << host;
  EXPECT_FALSE(HostDeMarcador("www.gnre.pe.gov.br"));

  for (const char* nome : {"FiscANeServicos", "FiscGNREServicos", "FiscGTINServicos"}) {
    SCOPED_TRACE(nome);
    const std::vector<std::string> hosts = HostsDaLista(LoadEmbeddedResource(nome));
    // A non-empty result proves the parser found URLs, so the host loop cannot pass with nothing
    // to check.
    EXPECT_FALSE(hosts.empty());
    for (const std::string& host : hosts) EXPECT_FALSE(HostDeMarcador(host)) << host;
  }
}

}  // namespace
}  // namespace quenlo::testing
