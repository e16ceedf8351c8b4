/*
 * Provides the shared setup for the GTIN operation tests: a temporary program folder holding
 * SIS/FIRMA01, the test CA, a stub schema and a service list rewritten to point at a local HTTPS
 * fake. The fake requires a client certificate. It answers each request from a drop set, a
 * per-GTIN reply map or a product catalogue, in that order. The GTIN component uses the company
 * PFX and a clock fixed at 12/12/2026 10:00. Tests write SGTIN and ITEM before the data module is
 * built lazily, then read results back through a separate connection and the server's request log.
 */
#pragma once
// What the GTIN operations run on in these tests: the company's SGTIN and
// ITEM tables, the data module, and a GTIN component talking over real HTTPS
// with the company certificate to the fake GTIN service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/dtm_dfe.h"
#include "dfe/criar.h"
#include "dfe/embedded_resources.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "services/gtin/fisc_gtin.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/gtin_fake.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"
#include "tests/app/modulo_dados_teste.h"

namespace quenlo::testing {

// One SGTIN row as read back from the file.
struct LinhaSgtin {
  std::string GTIN, DESCRICAO, NCM, CEST, DT_CONSULT, STATUS, TIPO_GTIN, OBSERVACAO;
};

struct ProdutoItem {
  const char* coditem;
  const char* descricao;
  const char* cod_barra;
  const char* tp_produto;
};

inline std::string SubstituiTodos(std::string texto, const std::string& de, const std::string& para) {
  // Each search resumes after the inserted text, so a replacement that contains the searched text
  // cannot loop: replacing "a" with "aa" in "a" gives "aa" and the next search starts at 2.
  for (auto p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

inline std::string GtinDoPedido(const std::string& corpo) {
  // Takes the text between the first "<GTIN>" and the first "</GTIN>"; 6 is the length of
  // "<GTIN>". A body missing either tag gives "".
  const auto inicio = corpo.find("<GTIN>");
  const auto fim = corpo.find("</GTIN>");
  if (inicio == std::string::npos || fim == std::string::npos) return {};
  return corpo.substr(inicio + 6, fim - inicio - 6);
}

class GtinAmbiente : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    setenv("QUENLO_PROGRAM_DIR", programa.Path().c_str(), 1);
    platform::ForceDirectories(empresa);
    // The company data lives under SIS/FIRMA01, next to the TABRIX.INI written here.
    WriteFileBytes(raiz + "/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n");
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    WriteFileBytes(schemas / "consGTIN_v1.00.xsd", "<xs:schema/>");

    FakeServerOptions opcoes;
    opcoes.certificateFile = Pki().serverCertPem;
    opcoes.keyFile = Pki().serverKeyPem;
    // Requiring a client certificate signed by the test CA means each consult exercises the
    // company PFX over TLS.
    opcoes.clientCertificate = ClientCertificateDemand::Require;
    opcoes.clientCaFile = Pki().caCertPem;
    servidor = std::make_unique<FakeServer>(opcoes);
    // The catalogue, barcodes whose consult drops the connection and
    // barcodes with a reply of their own.
    servidor->Handle(kGtinCaminho, [this](const ReceivedRequest& pedido) {
      const std::string gtin = GtinDoPedido(pedido.body);
      // A dropped GTIN wins over everything. Next comes a reply of its own, and then the
      // catalogue, where an unknown GTIN gets a reply built with no product.
      if (derrubados.count(gtin) != 0) return ScriptedReply::Drop();
      if (const auto propria = respostas.find(gtin); propria != respostas.end()) return propria->second;
      const auto achado = catalogo.find(gtin);
      return ScriptedReply::With(
          200, RespostaSoapGtin(RetConsGtin(gtin, achado == catalogo.end() ? nullptr : &achado->second)));
    });

    const std::string local = "https://127.0.0.1:" + std::to_string(servidor->Port());
    std::string lista(*FindEmbeddedResource("FiscGTINServicos"));
    // Both the homologation and production hosts are replaced with the local URL, so either
    // environment reaches the fake server.
    lista = SubstituiTodos(SubstituiTodos(lista, "https://dfe-servico-homologacao.svrs.rs.gov.br", local),
                           "https://dfe-servico.svrs.rs.gov.br", local);
    WriteFileBytes(programa / "FiscGTINServicos.ini", lista);

    TConfiguracoesGTIN& c = gtin->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSchemas(schemas.Path());
    c.Arquivos().SetPathSalvar(programa / "salvos");
    // Saving is off, so consults write no request or reply files.
    c.Geral().SetSalvar(false);
    c.WebServices().SetUF("SP");
    // The SSL layer reads the fixture clock instead of the system time.
    gtin->SSL().SetClock(&relogio);

    // The seeded row that several tests expect to stay first in SGTIN.
    Sgtin({{"7891000100103", "LEITE ANTIGO", "04020000", "", "949", "13", "Consulta antiga"}});
    Item({});
  }

  void TearDown() override {
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }

  // Each row: GTIN, DESCRICAO, NCM, CEST, STATUS, TIPO_GTIN, OBSERVACAO; no
  // consult date. GTIN and DT_CONSULT take NULL, as a table the ERP
  // converted to Visual FoxPro does.
  void Sgtin(const std::vector<std::vector<platform::db::Cell>>& linhas) {
    // Rewrites the whole table, so a call replaces the seeded row too. Each row must have seven
    // cells, since at() throws std::out_of_range on a shorter one.
    erp_tables::ErpTableWriter tabela("SGTIN", empresa);
    tabela.WithNullable("GTIN").WithNullable("DT_CONSULT");
    for (const auto& l : linhas)
      tabela.Row({{"GTIN", l.at(0)},
                  {"DESCRICAO", l.at(1)},
                  {"NCM", l.at(2)},
                  {"CEST", l.at(3)},
                  {"STATUS", l.at(4)},
                  {"TIPO_GTIN", l.at(5)},
                  {"OBSERVACAO", l.at(6)},
                  {"DT_CONSULT", nullptr}});
    tabela.Write();
  }

  void Item(const std::vector<ProdutoItem>& produtos) {
    // Rewrites the whole ITEM table with the given products.
    erp_tables::ErpTableWriter tabela("ITEM", empresa);
    for (const ProdutoItem& p : produtos)
      tabela.Row({{"CODITEM", p.coditem},
                  {"DESCRICAO", p.descricao},
                  {"COD_BARRA", p.cod_barra},
                  {"TP_PRODUTO", p.tp_produto}});
    tabela.Write();
  }

  Tdtm_DFE& DataModule() {
    // Built on first use, so a derived SetUp can still rewrite the tables before the first
    // connection.
    if (!dm) {
      dm = testing::ModuloDadosConectado(empresa, raiz, relogio, programa / "KPLOGACESSO.LOG");
    }
    return *dm;
  }

  // SGTIN as stored, in record order.
  std::vector<LinhaSgtin> LinhasSgtin() const {
    // Opens its own connection, so the read does not depend on the data module's tables being
    // open.
    platform::db::Connection conexao(empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName("SGTIN");
    t.Open();
    std::vector<LinhaSgtin> linhas;
    for (t.First(); !t.Eof(); t.Next()) {
      auto texto = [&](const char* campo) { return t.FieldByName(campo).AsString(); };
      platform::db::Field& data = t.FieldByName("DT_CONSULT");
      // A NULL consult date reads as ""; any other date is formatted like "12/12/2026 10:00:00".
      linhas.push_back({texto("GTIN"), texto("DESCRICAO"), texto("NCM"), texto("CEST"),
                        data.IsNull() ? "" : data.AsDateTime().Format("dd/mm/yyyy hh:nn:ss"), texto("STATUS"),
                        texto("TIPO_GTIN"), texto("OBSERVACAO")});
    }
    return linhas;
  }

  std::vector<std::string> GtinsConsultados() const {
    std::vector<std::string> gtins;
    // One entry per request received, in arrival order, so a retried consult appears twice.
    for (const ReceivedRequest& pedido : servidor->Received()) gtins.push_back(GtinDoPedido(pedido.body));
    return gtins;
  }

  TempDir programa;
  TempDir schemas;
  std::string raiz = programa / "SIS";
  std::string empresa = raiz + "/FIRMA01";
  platform::RecordingUi ui;
  // Every consult stamps DT_CONSULT with this time.
  platform::ManualClock relogio{platform::DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  std::map<std::string, GtinRegistrado> catalogo = {
      {"7891000100103", {"LEITE CONDENSADO 395G", "04029900", "1701100", 13}},
      {"7896005800010", {"CAFE TORRADO 500G", "09012100", "1700100", 13}},
      {"17896005800017", {"CAIXA CAFE 10UN", "09012100", "", 14}},
      {"7890000000015", {"FILME STRETCH", "39201099", "", 13}},
      {"7890000000022", {"FARINHA 1KG", "11010010", "1702200", 13}},
  };
  // GTINs whose consult makes the server drop the connection.
  std::set<std::string> derrubados;
  // Replies used in place of the catalogue for the listed GTINs.
  std::map<std::string, ScriptedReply> respostas;
  std::unique_ptr<FakeServer> servidor;
  // Created with the fixture and configured in SetUp before any test sends a consult.
  std::unique_ptr<TFiscGTIN> gtin = Criar<TFiscGTIN>();
  // Empty until DataModule() is first called; reset in TearDown while the recording UI is still
  // current.
  std::unique_ptr<Tdtm_DFE> dm;
};

}  // namespace quenlo::testing
