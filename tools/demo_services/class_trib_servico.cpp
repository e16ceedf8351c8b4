// The tax-classification table (cClassTrib): a GET answered with JSON,
// client certificate demanded.
#include <string>

#include "tools/demo_services/demo_services_paths.h"
#include "tools/demo_services/servicos.h"
#include "tools/demo_services/servidor_demo.h"

namespace quenlo::demo {
namespace {

// A short excerpt of the table, accents included (the client keeps UTF-8).
constexpr std::string_view kTabela =
    R"([{"CST":"000","DescricaoCST":"Tributação integral","classificacoesTributarias":[)"
    R"({"cClassTrib":"000001","DescricaoClassTrib":"Situações tributadas integralmente pelo IBS e CBS.",)"
    R"("pRedIBS":0,"pRedCBS":0,"IndNFe":1,"IndCTe":1}]},)"
    R"({"CST":"200","DescricaoCST":"Alíquota reduzida","classificacoesTributarias":[)"
    R"({"cClassTrib":"200001","DescricaoClassTrib":"Aquisições de máquinas e equipamentos com redução de 60%.",)"
    R"("pRedIBS":60,"pRedCBS":60,"IndNFe":1,"IndCTe":0}]},)"
    R"({"CST":"410","DescricaoCST":"Imunidade e não incidência","classificacoesTributarias":[)"
    R"({"cClassTrib":"410001","DescricaoClassTrib":"Fornecimento de bonificações sem cobrança.",)"
    R"("pRedIBS":100,"pRedCBS":100,"IndNFe":1,"IndCTe":1}]}])";

// Every certified GET gets the same fixed excerpt whatever its query; the reply depends on nothing
// in the request.
void ClassTrib(const httplib::Request& pedido, httplib::Response& resposta) {
  // Without an accepted client certificate the handler returns before any content is set.
  if (!ExigeCertificadoCliente(pedido, resposta)) return;
  // The view is copied into a string for set_content; the charset is declared so the accented
  // descriptions are read as UTF-8.
  resposta.set_content(std::string(kTabela), "application/json; charset=utf-8");
}

}  // namespace

void RegistrarClassTrib(httplib::Server& servidor) {
  // The route is the classTrib base followed by the path the client appends,
  // "/api/v1/consultas/classTrib".
  servidor.Get(std::string(kBaseClassTrib) + "/api/v1/consultas/classTrib", ClassTrib);
}

}  // namespace quenlo::demo
