/*
 * Waits for, polls and saves the result of a sent GNRE batch. Executar sleeps once, then calls the
 * base web-service execution until TratarResposta stops reporting the batch as in progress or the
 * retries run out, and keeps the component's status busy until it leaves. When the final code is
 * 402 the returned guides are saved: layout 2.00 ones as XML plus one batch PDF, and the others as
 * layout-1 text.
 */
#include "services/gnre/gnre_ret_recepcao.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dfe/xml/fisc_variant.h"
#include "dfe/nome_arquivo_seguro.h"
#include "platform/certstore/base64.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/layout1_gnre.h"

namespace quenlo {

namespace {

// Creates the folder chain first. A failed write throws with the path instead of failing silently.
void GravarArquivo(const std::string& caminho, const std::string& bytes) {
  std::filesystem::create_directories(platform::ExtractFileDir(caminho));
  std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw platform::Exception("Erro ao gravar o arquivo: " + caminho);
}

}  // namespace

bool TGNRERetRecepcao::TratarResposta() {
  LerResultadoLote();

  std::string rejeicoes;
  const TRejeicaoGuiaCollection& lista = FGNRERetorno->resRejeicaoGuia;
  for (int i = 0; i < lista.Count(); ++i) {
    // Each trimmed reason ends in "\r" and the reasons are joined with "\r\n". For example, "a"
    // and "b" build "a\r\r\nb\r" before Trim removes the trailing "\r".
    if (i > 0) rejeicoes += "\r\n";
    rejeicoes += platform::Trim(lista[i].DescMotivoRejeicao) + "\r";
  }
  FPMsg = descricao + "\r" + platform::Trim(rejeicoes);
  // 401: received, still being processed; 0: not read yet.
  return codigo == 401 || codigo == 0;
}

bool TGNRERetRecepcao::Executar() {
  TConfiguracoesGNRE& cfg = ConfiguracoesGNRE();
  platform::Sleeper& sleeper = FPDFeOwner.SSL().Sleeper();
  FiscGNRE().SetStatus(stGNRERetRecepcao);
  bool processando = false;
  try {
    const std::uint32_t aguardar = cfg.WebServices().AguardarConsultaRet();
    // A negative estimate, or one not above the configured wait, uses the configured wait. For
    // example, with AguardarConsultaRet 5000, an estimate of 3000 sleeps 5000 and one of 90000
    // sleeps 60000.
    if (FtempoEstimadoProc < 0 || static_cast<std::uint32_t>(FtempoEstimadoProc) <= aguardar)
      sleeper.SleepMs(aguardar);
    else
      // The estimate comes from the reply: a wild one must not hold the
      // window for hours.
      sleeper.SleepMs(std::min<std::int64_t>(FtempoEstimadoProc, kEsperaMaximaTempoEstimadoMs));
    // Keeps at least one second between polls, even when the configured interval is smaller or
    // zero.
    const std::int64_t intervalo =
        std::max<std::int64_t>(1000, cfg.WebServices().IntervaloTentativas());

    processando = TDFeWebService::Executar();
    int tentativas = 0;
    // With Tentativas 0 only the first call runs, even if the batch is still being processed.
    while (processando && tentativas < cfg.WebServices().Tentativas()) {
      ++tentativas;
      sleeper.SleepMs(intervalo);
      processando = TDFeWebService::Executar();
    }
  } catch (...) {
    // The status returns to idle before the exception propagates, so a failed poll does not leave
    // the component marked busy.
    FiscGNRE().SetStatus(stGNREIdle);
    throw;
  }
  FiscGNRE().SetStatus(stGNREIdle);
  // Any other final code, including 401 after the retries run out, returns false without saving.
  if (codigo == 402) return SalvarGuias();
  return false;
}

bool TGNRERetRecepcao::SalvarGuias() {
  // Every returned guide is saved; the position pairs it with the sent guide
  // of the same place when the batch is the one just sent.
  TConfiguracoesGNRE& cfg = ConfiguracoesGNRE();
  TGuiaCollection& guias = FGNRERetorno->resGuia;
  bool pdfSalvo = false;
  bool algum = false;
  for (int i = 0; i < guias.Count(); ++i) {
    const TGuiaCollectionItem& g = guias[i];
    if (g.Versao == ve200) {
      // The date that picks the folder is the current clock time, or the due date when
      // EmissaoPathGNRE is set and the due date converts.
      platform::DateTime data = FPDFeOwner.SSL().Clock().Now();
      if (cfg.Arquivos().EmissaoPathGNRE())
        if (auto vencimento = TFiscVariant(g.DataVencimento).TryAsDateTime()) data = *vencimento;
      SalvarXML(g.XML, g.NumeroControle, i, "", g.DocEmitente, data);
      // pdfGuias is written once per batch, named after the first layout-2.00 guide.
      if (!pdfSalvo && !FGNRERetorno->pdfGuias.empty()) {
        SalvarPDF(FGNRERetorno->pdfGuias, g.NumeroControle, "", g.DocEmitente, data);
        pdfSalvo = true;
      }
    } else {
      SalvarTXT(g.TXT, i);
    }
    // algum only records that a guide was handled. The results of SalvarXML and SalvarTXT are not
    // checked.
    algum = true;
  }
  return algum;
}

bool TGNRERetRecepcao::SalvarXML(const std::string& AGuia, const std::string& ANumero, int Item,
                                 const std::string& aIE, const std::string& aCNPJ,
                                 platform::DateTime aData) {
  TConfiguracoesGNRE& cfg = ConfiguracoesGNRE();
  // With saving off, nothing is written and NomeArq stays unset, yet true is returned.
  if (!cfg.Geral().Salvar()) return true;
  const std::string pasta =
      platform::IncludeTrailingSlash(cfg.Arquivos().GetPathGNRE(aData, aCNPJ, aIE));
  const std::string nome = NomeArquivoSeguro(ANumero) + "-guia.xml";
  // NomeArq is recorded before the write, whatever Gravar then returns.
  FGNRERetorno->resGuia[Item].NomeArq = pasta + nome;
  return FPDFeOwner.Gravar(nome, AGuia, pasta, true);
}

bool TGNRERetRecepcao::SalvarPDF(const std::string& AGuia, const std::string& ANumero,
                                 const std::string& aIE, const std::string& aCNPJ,
                                 platform::DateTime aData) {
  const std::optional<std::string> bytes = platform::certstore::DecodeBase64(AGuia);
  TConfiguracoesGNRE& cfg = ConfiguracoesGNRE();
  if (!cfg.Geral().Salvar()) return true;
  // Text that is not Base64 would be saved as a broken PDF: nothing is written.
  if (!bytes) return false;
  const std::string pasta =
      platform::IncludeTrailingSlash(cfg.Arquivos().GetPathGNRE(aData, aCNPJ, aIE));
  GravarArquivo(pasta + NomeArquivoSeguro(ANumero) + "-guias.pdf", *bytes);
  return true;
}

bool TGNRERetRecepcao::SalvarTXT(const std::string& AResultado, int Item) {
  TConfiguracoesGNRE& cfg = ConfiguracoesGNRE();
  const TLinhaLayout1 linha(AResultado);
  // Only a result line starting with "1" whose one-character field Aparar(6, 1) is "0" is saved.
  // Saving also requires text saving to be on and a non-blank folder.
  if (!AResultado.empty() && AResultado[0] == '1' && linha.Aparar(6, 1) == "0" &&
      cfg.Arquivos().SalvarTXT() && !platform::Trim(cfg.Arquivos().PathArqTXT()).empty()) {
    const std::string pasta = platform::IncludeTrailingSlash(cfg.Arquivos().PathArqTXT());
    // The file name comes from the field Manter(979, 48) of the line, passed through
    // NomeArquivoSeguro.
    const std::string arquivo = pasta + NomeArquivoSeguro(linha.Manter(979, 48)) + "-guia.txt";
    FGNRERetorno->resGuia[Item].NomeArq = arquivo;
    // The line is converted from UTF-8 to code page 1252 before it is written.
    GravarArquivo(arquivo, platform::Utf8ToCp1252(AResultado));
  }
  return true;
}

}  // namespace quenlo
