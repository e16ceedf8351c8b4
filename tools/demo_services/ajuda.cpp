/*
 * Builds the demo services' --help text as one string: fixed usage and option text, one aligned
 * line per served path, the configuration entries that point the program at these services, and
 * the demo data. Paths and demo values come from the constants in demo_services_paths.h and
 * demo_catalog.h, so the text changes along with them. Linha and Servico only format lines;
 * TextoAjuda appends them in a fixed order.
 */
#include "tools/demo_services/ajuda.h"

#include <algorithm>
#include <string_view>

#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"

namespace quenlo::demo {
namespace {

// Two-space indent, then both parts joined with nothing between them, then a newline. The second
// part lets a constant follow a fixed label, as in "ClassTrib = https" followed by kBaseClassTrib.
std::string Linha(std::string_view a, std::string_view b = {}) {
  return "  " + std::string(a) + std::string(b) + "\n";
}

// One served path: what it is, then the scheme and the whole path.
std::string Servico(std::string_view descricao, std::string_view esquema, std::string_view caminho) {
  // Pads the indented description with spaces to 40 characters; when it is already 40 or longer it
  // gets exactly one space, so the scheme never runs into it. A 35-character line grows to 40; a
  // 45-character one becomes 46.
  std::string linha = "  " + std::string(descricao);
  linha.resize(std::max<std::size_t>(linha.size() + 1, 40), ' ');
  return linha + std::string(esquema) + " " + std::string(caminho) + "\n";
}

}  // namespace

// Nothing is cached: each call rebuilds the whole text.
std::string TextoAjuda() {
  std::string t =
      "Uso: quenlo_demo_services --pki DIR [--https-port N] [--http-port M] [--ready-file FILE]\n"
      "\n"
      "Serve em 127.0.0.1 todos os servicos remotos que as operacoes do Quenlo chamam,\n"
      "com respostas deterministicas (o mesmo pedido recebe sempre a mesma resposta).\n"
      "\n"
      "Opcoes:\n"
      "  --pki DIR          pasta com ca.pem (autoridade de demonstracao: os certificados de\n"
      "                     cliente devem vir dela), server.pem e server-key.pem (identidade\n"
      "                     127.0.0.1 assinada por ela)\n"
      "  --https-port N     porta HTTPS (0, o padrao: uma porta livre)\n"
      "  --http-port M      porta HTTP das imagens de produtos (0, o padrao: uma porta livre)\n"
      "  --ready-file FILE  escreve ali as duas linhas abaixo quando pronto (escrita atomica)\n"
      "  --help             este texto\n"
      "\n"
      "Quando pronto imprime:\n"
      "  https=https://127.0.0.1:<porta>\n"
      "  http=http://127.0.0.1:<porta>\n"
      "e serve ate SIGINT ou SIGTERM, quando para e sai com codigo 0.\n"
      "\n"
      "A porta HTTPS pede certificado de cliente no handshake; GNRE, GTIN, classificacao\n"
      "tributaria e ANTT respondem 403 sem ele.\n"
      "\n"
      "Caminhos servidos (somar a base https=... ou http=... acima):\n";
  // Each line reads as description, scheme and a path to be added to the https= or http= base
  // printed at startup.
  t += Servico("GNRE recepcao de lote (SOAP 1.2)", "https", kCaminhoGnreRecepcao);
  t += Servico("GNRE resultado do lote (SOAP 1.2)", "https", kCaminhoGnreResultado);
  t += Servico("GNRE configuracao da UF (SOAP 1.2)", "https", kCaminhoGnreConfigUF);
  t += Servico("Consulta GTIN (SOAP 1.2)", "https", kCaminhoGtinConsulta);
  t += Servico("Averbacao ATM (SOAP 1.1)", "https", kCaminhoAtm);
  t += Servico("Averbacao ELT (SOAP 1.1)", "https", kCaminhoElt);
  t += Servico("Averbacao Porto Seguro / portal", "https", kCaminhoPortoSeguro);
  // One line per Ailog action under kBaseAilog plus "/api/ciot/v3/"; "emitir", for example, ends
  // the path in ".../api/ciot/v3/emitir".
  for (const char* acao : {"emitir", "retificar", "encerrar", "cancelar", "consultar",
                           "transportador/consultar", "transportador/frota/consultar"})
    t += Servico("CIOT Ailog (POST, chaveAcesso)", "https",
                 std::string(kBaseAilog) + "/api/ciot/v3/" + acao);
  // Each ANTT action name follows kBaseAntt after a slash.
  for (const char* acao : {"DeclaracaoOperacaoTransporte", "ConsultarCIOTGerado",
                           "CancelamentoOperacaoTransporte", "EncerramentoOperacaoTransporte",
                           "ConsultarSituacaoTransportador", "ConsultarFrotaTransportador"})
    t += Servico("CIOT ANTT (POST)", "https", std::string(kBaseAntt) + "/" + acao);
  t += Servico("Classificacao tributaria (GET)", "https",
               std::string(kBaseClassTrib) + "/api/v1/consultas/classTrib");
  t += Servico("Imagens de produtos (GET)", "http",
               std::string(kBaseImagensProdutos) + "/api/gtin/<GTIN>");
  // These lines name, for each of the program's configuration files, the keys to set to the paths
  // listed above.
  t += "\nComo apontar o programa para ca (arquivos ao lado do executavel):\n";
  t += Linha("ca/ca.pem                 a autoridade de --pki, para confiar no servidor");
  t += Linha("FiscGNREServicos.ini      [GNRE_PE_P] e [GNRE_PE_H]: GnreRecepcao_2.00, "
             "GnreRetRecepcao_2.00, GnreConsultaConfigUF_2.00 = https + caminho");
  t += Linha("FiscGTINServicos.ini      [GTIN_SVRS_P] e [GTIN_SVRS_H]: GTINConsulta_1.00 = https + caminho");
  t += Linha("FiscANeServicos.ini       [ATM], [ELT], [PortoSeguro]: ProEnviar, HomEnviar = https + caminho");
  t += Linha("QuenloREST.ini [REST]     AilogProducao, AilogHomologacao = https + ", kBaseAilog);
  t += Linha("                          AnttProducao, AnttHomologacao = https + ", kBaseAntt);
  t += Linha("                          ClassTrib = https", kBaseClassTrib);
  t += Linha("                          PortoSeguroPortal = https", kBasePortoSeguroPortal);
  t += Linha("                          ImagensProdutos = http", kBaseImagensProdutos);
  t += "\nDados de demonstracao:\n";
  t += "  GTINs conhecidos (cStat 9490):\n";
  // One line per catalog product; temFoto decides whether that product is listed as having an
  // image or as answering 404 on the image path.
  for (const auto& p : kProdutosDemo)
    t += "    " + std::string(p.gtin) + "  " + std::string(p.descricao) + "  NCM " +
         std::string(p.ncm) + "  CEST " + std::string(p.cest) +
         (p.temFoto ? "  (com imagem)" : "  (sem imagem: 404)") + "\n";
  t += Linha("GTIN valido e desconhecido (cStat 9494): ", kGtinDesconhecido);
  t += Linha("GTIN com digito invalido: cStat 9493");
  t += Linha("GNRE: recibo de 10 digitos calculado das guias do lote, recebido em ",
             kGnreDataHoraRecibo);
  // kGnreDataLimitePadrao is shown as the due date given to a guide that has none.
  t += Linha("GNRE: resultado pronto na hora, layout 2.00; numero de controle = recibo + "
             "sequencia (4 digitos) + 00; vencimento = limite de pagamento (sem vencimento: " +
             std::string(kGnreDataLimitePadrao) + ")");
  // kGnreValorRejeitado and kGnreCodigoRejeicao are printed so a user can provoke the rejection
  // path on purpose.
  t += Linha("GNRE: guia com valor principal (valor tipo=\"11\") ",
             std::string(kGnreValorRejeitado) + " e rejeitada (motivo " +
                 std::string(kGnreCodigoRejeicao) + "); o lote volta com codigo 403");
  t += Linha("GNRE: recibo desconhecido volta com codigo 404");
  // The printed credentials are the same constants RespostaAtm and the Porto Seguro login compare
  // against.
  t += Linha("ATM: usuario/senha/codatm ",
             std::string(kAtmUsuario) + " / " + std::string(kAtmSenha) + " / " + std::string(kAtmCodigo));
  t += Linha("ELT: sem credenciais; qualquer documento com chave de acesso e averbado (Codigo 2)");
  t += Linha("Porto Seguro: usuario/senha ", std::string(kPortoSeguroUsuario) + " / " +
                                                 std::string(kPortoSeguroSenha));
  t += Linha("Protocolo de averbacao (ATM, ELT, Porto Seguro): os 40 ultimos digitos da chave");
  t += Linha("Ailog: chaveAcesso ", std::string(kAilogToken) + "; emite CIOT " +
                                        std::string(kAilogCiot) + " protocolo " +
                                        std::string(kAilogProtocolo));
  t += Linha("ANTT: mantem o IdOperacaoTransporte enviado; protocolo ",
             std::string(kAnttProtocolo) + " (encerramento " +
                 std::string(kAnttProtocoloEncerramento) + ", cancelamento " +
                 std::string(kAnttProtocoloCancelamento) + ")");
  return t;
}

}  // namespace quenlo::demo
