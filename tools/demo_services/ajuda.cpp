#include "tools/demo_services/ajuda.h"

#include <string_view>

#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"

namespace quenlo::demo {
namespace {

std::string Linha(std::string_view a, std::string_view b = {}) {
  return "  " + std::string(a) + std::string(b) + "\n";
}

}  // namespace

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
      "tributaria e ANTT respondem 403 sem ele. Caminhos (somar a base https ou http):\n";
  t += Linha("GNRE recepcao de lote (SOAP 1.2)    https ", kCaminhoGnreRecepcao);
  t += Linha("GNRE resultado do lote (SOAP 1.2)   https ", kCaminhoGnreResultado);
  t += Linha("GNRE configuracao da UF (SOAP 1.2)  https ", kCaminhoGnreConfigUF);
  t += Linha("Consulta GTIN (SOAP 1.2)            https ", kCaminhoGtinConsulta);
  t += Linha("Averbacao ATM (SOAP 1.1)            https ", kCaminhoAtm);
  t += Linha("Averbacao ELT (SOAP 1.1)            https ", kCaminhoElt);
  t += Linha("Portal Porto Seguro                 https ", kCaminhoPortoSeguro);
  t += Linha("CIOT Ailog (base)                   https ",
             std::string(kBaseAilog) + " + /api/ciot/v3/{emitir,retificar,encerrar,cancelar,consultar,"
             "transportador/consultar,transportador/frota/consultar}");
  t += Linha("CIOT ANTT (base)                    https ",
             std::string(kBaseAntt) + " + /{DeclaracaoOperacaoTransporte,ConsultarCIOTGerado,"
             "CancelamentoOperacaoTransporte,EncerramentoOperacaoTransporte,"
             "ConsultarSituacaoTransportador,ConsultarFrotaTransportador}");
  t += Linha("Classificacao tributaria (GET)      https ",
             std::string(kBaseClassTrib) + "/api/v1/consultas/classTrib");
  t += Linha("Imagens de produtos (GET)           http  ",
             std::string(kBaseImagensProdutos) + "/api/gtin/<GTIN>");
  t += "\nDados de demonstracao:\n";
  t += "  GTINs conhecidos (cStat 9490):\n";
  for (const auto& p : kProdutosDemo)
    t += "    " + std::string(p.gtin) + "  " + std::string(p.descricao) + "  NCM " +
         std::string(p.ncm) + "  CEST " + std::string(p.cest) +
         (p.temFoto ? "  (com imagem)" : "  (sem imagem: 404)") + "\n";
  t += Linha("GTIN valido e desconhecido (cStat 9494): ", kGtinDesconhecido);
  t += Linha("GTIN com digito invalido: cStat 9493");
  t += Linha("GNRE: recibo de 10 digitos calculado das guias do lote, recebido em ",
             kGnreDataHoraRecibo);
  t += Linha("GNRE: resultado pronto na hora, layout 2.00; numero de controle = recibo + "
             "sequencia (4 digitos) + 00; vencimento = limite de pagamento (sem vencimento: " +
             std::string(kGnreDataLimitePadrao) + ")");
  t += Linha("GNRE: guia com valor principal (valor tipo=\"11\") ",
             std::string(kGnreValorRejeitado) + " e rejeitada (motivo " +
                 std::string(kGnreCodigoRejeicao) + "); o lote volta com codigo 403");
  t += Linha("GNRE: recibo desconhecido volta com codigo 404");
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
