// What the GTIN component adds to one consult, measured against the demo
// services on 127.0.0.1 in one run:
//
//   BM_ConsultaGtinComponente  the component configured as the main window
//                              configures it (company PFX, homologation, SP,
//                              files saved), one Consultar (build, validate,
//                              send, parse, save files) and the SGTIN store;
//   BM_PostCurlSimples         a bare libcurl POST of the envelope the
//                              component sent, to the same URL, with the same
//                              client certificate, trust and TLS 1.2.
//
// Connections: the component opens a fresh TLS connection for every request
// (its transport forbids reuse), so the bare POST does the same: a new easy
// handle per request, CURLOPT_FORBID_REUSE, no session cache shared. Each
// side therefore pays one full handshake with client authentication.
//
// Target: component / bare <= 1.5 (printed after the table).
//
// The program makes its own demo installation in a temporary folder and
// starts quenlo_demo_services there; nothing outside it is touched.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/pkcs12.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/gtin/grava_gtin.h"
#include "dfe/criar.h"
#include "platform/clock/clock.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/path/path.h"
#include "services/gtin/fisc_gtin.h"
#include "tools/demo_erp/demo_erp_tree.h"
#include "tools/demo_services/demo_catalog.h"

namespace {

namespace fs = std::filesystem;
using namespace quenlo;

const std::string kGtin(demo::kProdutosDemo[1].gtin);

std::string LeArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A demo installation and its services, alive for the whole run.
class Demo {
 public:
  Demo() {
    char modelo[] = "/tmp/quenlo-gtin-bench.XXXXXX";
    if (mkdtemp(modelo) == nullptr) throw std::runtime_error("mkdtemp failed");
    pasta_ = modelo;
    const demo::PkiDemo pki = demo::CriaPkiArvoreDemo(pasta_);
    const std::string pronto = pasta_ + "/services.ready";
    servicos_ = fork();
    if (servicos_ == 0) {
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execl(QUENLO_DEMO_SERVICES, QUENLO_DEMO_SERVICES, "--pki", pki.pasta.c_str(), "--ready-file", pronto.c_str(),
            nullptr);
      _exit(127);
    }
    for (int i = 0; i < 200 && LeArquivo(pronto).find("http=") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string texto = LeArquivo(pronto);
    https_ = Linha(texto, "https=");
    if (https_.empty()) throw std::runtime_error("the demo services did not start");
    demo::OpcoesArvoreDemo opcoes;
    opcoes.pasta = pasta_;
    opcoes.baseHttps = https_;
    opcoes.baseHttp = Linha(texto, "http=");
    arvore_ = demo::CriaArvoreErpDemo(opcoes);
    // The program's folders, as the ERP's start leaves them.
    for (const auto& [nome, valor] : demo::VariaveisAmbiente(arvore_)) setenv(nome.c_str(), valor.c_str(), 1);
  }
  ~Demo() {
    if (servicos_ > 0) {
      kill(servicos_, SIGTERM);
      waitpid(servicos_, nullptr, 0);
    }
    std::error_code erro;
    fs::remove_all(pasta_, erro);
  }
  const demo::ArvoreErp& Arvore() const { return arvore_; }

 private:
  static std::string Linha(const std::string& texto, const std::string& nome) {
    const auto p = texto.find("\n" + nome) != std::string::npos ? texto.find("\n" + nome) + 1 : texto.rfind(nome, 0);
    if (p == std::string::npos) return {};
    const auto fim = texto.find('\n', p);
    return texto.substr(p + nome.size(), fim == std::string::npos ? std::string::npos : fim - p - nome.size());
  }

  std::string pasta_;
  pid_t servicos_ = -1;
  std::string https_;
  demo::ArvoreErp arvore_;
};

Demo& TheDemo() {
  static Demo demo;
  return demo;
}

// The settings Configura gives the GTIN component on the demo tree
// (CONFIGKP.INI [NFCe] CRIPTOGRAFIA=0, DADOSSIS: SP, homologation, a PFX).
std::unique_ptr<TFiscGTIN> ComponenteConfigurado(const demo::ArvoreErp& arvore) {
  auto gtin = Criar<TFiscGTIN>();
  TConfiguracoesGTIN& c = gtin->Configuracoes();
  c.Certificados().SetArquivoPFX(arvore.pfxEmpresa);
  c.Certificados().SetSenha(demo::kSenhaPfxDemo);
  c.Geral().SetSSLCryptLib(cryWinCrypt);
  c.Geral().SetSSLHttpLib(httpWinHttp);
  c.Geral().SetSSLXmlSignLib(xsLibXml2);
  c.Geral().SetSalvar(true);
  c.Geral().SetExibirErroSchema(true);
  c.Geral().SetRetirarAcentos(true);
  c.Geral().SetFormaEmissao(teNormal);
  c.Arquivos().SetSalvar(true);
  c.Arquivos().SetSepararPorMes(true);
  c.Arquivos().SetAdicionarLiteral(false);
  c.Arquivos().SetSepararPorCNPJ(false);
  c.Arquivos().SetSepararPorModelo(false);
  c.Arquivos().SetPathSchemas(platform::JoinPath(arvore.drive, "KP/Schemas/GTIN"));
  c.WebServices().SetUF("SP");
  c.WebServices().SetAmbienteCodigo("2");
  c.WebServices().SetVisualizar(false);
  c.WebServices().SetSalvar(false);
  c.WebServices().SetAjustaAguardaConsultaRet(false);
  c.WebServices().SetTimeOut(300000);
  c.WebServices().SetSSLType(LT_TLSv1_2);
  return gtin;
}

void BM_ConsultaGtinComponente(benchmark::State& state) {
  const demo::ArvoreErp& arvore = TheDemo().Arvore();
  auto gtin = ComponenteConfigurado(arvore);
  platform::db::Connection conexao(arvore.empresa);
  conexao.Connect();
  platform::db::Table sgtin(conexao);
  sgtin.SetTableName("SGTIN");
  const platform::SystemClock relogio;
  for (auto _ : state) {
    if (!gtin->Consultar(kGtin) || gtin->WebServices().Consulta().cStat() != 9490) {
      state.SkipWithError("the consult did not find the demo product");
      break;
    }
    GravaGTIN(sgtin, gtin->WebServices().Consulta(), kGtin, relogio.Now());
  }
}

// The client certificate and the demo authority, loaded once as the
// component loads them once.
struct Credenciais {
  X509* certificado = nullptr;
  EVP_PKEY* chave = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  X509* autoridade = nullptr;
};

CURLcode ContextoTls(CURL*, void* contexto, void* dados) {
  auto* ctx = static_cast<SSL_CTX*>(contexto);
  const auto* c = static_cast<const Credenciais*>(dados);
  X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), c->autoridade);
  if (SSL_CTX_use_certificate(ctx, c->certificado) != 1 || SSL_CTX_use_PrivateKey(ctx, c->chave) != 1)
    return CURLE_SSL_CERTPROBLEM;
  for (int i = 0; c->cadeia != nullptr && i < sk_X509_num(c->cadeia); ++i)
    SSL_CTX_add1_chain_cert(ctx, sk_X509_value(c->cadeia, i));
  return CURLE_OK;
}

size_t Acumula(char* dados, size_t tamanho, size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * n);
  return tamanho * n;
}

void BM_PostCurlSimples(benchmark::State& state) {
  const demo::ArvoreErp& arvore = TheDemo().Arvore();
  // The exact request the component sends: one consult shows it.
  auto gtin = ComponenteConfigurado(arvore);
  if (!gtin->Consultar(kGtin)) {
    state.SkipWithError("the component's consult failed");
    return;
  }
  const TGTINConsulta& consulta = gtin->WebServices().Consulta();
  const std::string url = consulta.URL();
  const std::string envelope = consulta.EnvelopeSoap();
  curl_slist* cabecalhos = curl_slist_append(nullptr, ("Content-Type: " + consulta.MimeType() + "; charset=utf-8").c_str());
  if (!consulta.SoapAction().empty())
    cabecalhos = curl_slist_append(cabecalhos, ("SOAPAction: \"" + consulta.SoapAction() + "\"").c_str());
  cabecalhos = curl_slist_append(cabecalhos, "Accept:");
  cabecalhos = curl_slist_append(cabecalhos, "Expect:");

  OSSL_PROVIDER_load(nullptr, "legacy");
  OSSL_PROVIDER_load(nullptr, "default");
  Credenciais credenciais;
  {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(arvore.pfxEmpresa.c_str(), "rb"), BIO_free);
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12_bio(bio.get(), nullptr), PKCS12_free);
    if (!p12 || PKCS12_parse(p12.get(), demo::kSenhaPfxDemo, &credenciais.chave, &credenciais.certificado,
                             &credenciais.cadeia) != 1) {
      state.SkipWithError("the company's PFX did not open");
      return;
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> ca(BIO_new_file(arvore.pki.ca.c_str(), "rb"), BIO_free);
    credenciais.autoridade = PEM_read_bio_X509(ca.get(), nullptr, nullptr, nullptr);
  }

  for (auto _ : state) {
    std::string resposta;
    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, cabecalhos);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, ContextoTls);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &credenciais);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Acumula);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &resposta);
    const CURLcode codigo = curl_easy_perform(e);
    curl_easy_cleanup(e);
    if (codigo != CURLE_OK || resposta.find("<cStat>9490</cStat>") == std::string::npos) {
      state.SkipWithError(("the bare POST failed: " + std::string(curl_easy_strerror(codigo))).c_str());
      break;
    }
  }
  curl_slist_free_all(cabecalhos);
  X509_free(credenciais.certificado);
  X509_free(credenciais.autoridade);
  EVP_PKEY_free(credenciais.chave);
  sk_X509_pop_free(credenciais.cadeia, X509_free);
}

BENCHMARK(BM_ConsultaGtinComponente)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PostCurlSimples)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The console table, then the ratio of the two mean times.
class Razao : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) tempos_[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto c = tempos_.find("BM_ConsultaGtinComponente");
    const auto s = tempos_.find("BM_PostCurlSimples");
    if (c != tempos_.end() && s != tempos_.end() && s->second > 0)
      std::printf("component / bare POST: %.2fx (target <= 1.50x)\n", c->second / s->second);
  }

 private:
  std::map<std::string, double> tempos_;
};

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheDemo();
  Razao relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
