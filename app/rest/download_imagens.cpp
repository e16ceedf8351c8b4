/*
 * Downloads product pictures. BaixaImagensProdutos builds a Download, whose Executa times the run
 * and calls Conclui whether or not Percorre throws. Percorre makes sure the image folder exists
 * and selects the eligible ITEM rows, optionally within a code range. Each row is skipped, or its
 * GTIN's picture is downloaded to a temporary file, checked as a PNG and renamed to P<code>.png.
 * Lines for found and missing products collect in members, and Conclui appends them, the totals
 * and the elapsed time to the memo's text.
 */
#include "app/rest/download_imagens.h"

#include <QPlainTextEdit>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/aguardar.h"
#include "app/dtm_dfe.h"
#include "app/erp_paths.h"
#include "app/funcoes.h"
#include "app/rest/baixa_arquivo.h"
#include "app/rest/imagem_png_valida.h"
#include "app/rest/le_parametro_sistema.h"
#include "app/rest/rest_urls.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

namespace db = platform::db;

// Used when the company's TAM_ITEM is missing, null, blank or not positive.
constexpr int kLarguraCodigoPadrao = 5;
constexpr int kParametroPastaImagensRegistro = 14;
constexpr int kParametroPastaImagensChave = 406;

// The memo's text as its lines are added: a line goes after the last one,
// which gets its line break first when it lacks one.
void AdicionaLinha(std::string& texto, const std::string& linha) {
  // For example, a text "a" plus the line "b" gives "a\nb\n", and adding "" after that gives
  // "a\nb\n\n".
  if (!texto.empty() && texto.back() != '\n') texto += '\n';
  texto += linha;
  texto += '\n';
}

int LarguraCodigo(db::Query& empresa) {
  // The company query may not be open yet, so it is opened here before TAM_ITEM is read.
  if (!empresa.Active()) empresa.Open();
  db::Field* campo = empresa.FindField("TAM_ITEM");
  if (campo == nullptr || campo->IsNull() || platform::Trim(campo->AsString()).empty()) return kLarguraCodigoPadrao;
  // A width of zero would make every range empty: it counts as not set.
  const std::int64_t largura = campo->AsInteger();
  return largura > 0 ? static_cast<int>(largura) : kLarguraCodigoPadrao;
}

void MarcaProduto(db::Table& item, const std::string& coditem) {
  if (!item.Active()) item.Open();
  // A code that is not found in ITEM leaves the table untouched.
  if (!item.Locate("CODITEM", {db::FieldValue::FromText(coditem)})) return;
  item.Edit();
  item.FieldByName("IMPIMG_WEB").SetAsString("S");
  item.Post();
}

// A code that would put the picture outside the image folder.
bool CodigoSaiDaPasta(const std::string& codigo) {
  return codigo.find_first_of("/\\") != std::string::npos || codigo == "." || codigo == "..";
}

void RemoveArquivo(const std::string& arquivo) {
  std::error_code erro;
  // The error_code overload keeps a missing file from throwing, and the result is not checked.
  std::filesystem::remove(arquivo, erro);
}

bool Renomeia(const std::string& de, const std::string& para) {
  std::error_code erro;
  // Returning false on error lets the caller treat a failed rename the same way as a failed
  // download.
  std::filesystem::rename(de, para, erro);
  return !erro;
}

class Download {
 public:
  Download(Tdtm_DFE& dtm, QPlainTextEdit& memo, const BaixaImagensOpcoes& opcoes)
      : dtm_(dtm), memo_(memo), opcoes_(opcoes), texto_(memo.toPlainText().toStdString()) {}

  void Executa() {
    const std::int64_t inicio = dtm_.Relogio().Now().TotalMilliseconds();
    try {
      Percorre();
    } catch (...) {
      Conclui(inicio);
      throw;
    }
    Conclui(inicio);
  }

 private:
  void Percorre() {
    pasta_ = PastaImagensProdutos(dtm_);
    if (!platform::DirectoryExists(pasta_)) {
      std::error_code erro;
      std::filesystem::create_directory(pasta_, erro);
      // Without the folder no picture can be stored: marking the products
      // as handled would lose them for good.
      if (!platform::DirectoryExists(pasta_))
        throw platform::Exception("Não foi possível criar a pasta de imagens: " + pasta_);
    }
    // The folder path is resolved and given a trailing slash once, so the file names below can
    // simply be appended to it.
    pasta_ = platform::IncludeTrailingSlash(platform::ResolveCase(pasta_));

    const int largura = LarguraCodigo(dtm_.adsq_DADOSSIS);
    const std::string primeiro = AlinhaDireita(TrimTexto(opcoes_.primeiroProduto), largura);
    const std::string ultimo = AlinhaDireita(TrimTexto(opcoes_.ultimoProduto), largura);
    // A range applies only when the first code is not blank. The last code is bound as computed,
    // even when it is blank.
    const bool comFaixa = !TrimTexto(opcoes_.primeiroProduto).empty();
    if (comFaixa) {
      // With a range, the memo is reset to a header naming the range, replacing its earlier text.
      texto_ = "Consulta realizada nos produtos de código " + TrimTexto(primeiro) + " a " + TrimTexto(ultimo) + "\n\n";
      memo_.setPlainText(QString::fromStdString(texto_));
    }

    db::Query& consulta = dtm_.adsq_Auxiliar;
    consulta.Close();
    consulta.SetSql(
        "SELECT * FROM ITEM WHERE STATUS_ITM <> 'I' AND EAN_UNPRO <> '' AND EAN_UNPRO <> 'SEM GTIN'"
        " AND TP_PRODUTO IN ('1','A') AND IMPIMG_WEB <> 'S'" +
        std::string(comFaixa ? " AND CODITEM BETWEEN :PRIMEIRO AND :ULTIMO" : "") + " ORDER BY CODITEM");
    if (comFaixa) {
      // The codes come from the command line: bound, never written into the SQL.
      consulta.ParamByName("PRIMEIRO").SetAsString(primeiro);
      consulta.ParamByName("ULTIMO").SetAsString(ultimo);
    }
    consulta.Open();
    // With no rows there is nothing to fetch. Conclui still writes zero totals.
    if (consulta.Eof()) return;

    // MarcaProduto locates products by CODITEM, so ITEM's index is set to that column first.
    dtm_.adst_ITEM.SetIndexName("CODITEM");
    const std::string base =
        opcoes_.enderecoServico.empty() ? UrlRest(kUrlImagensProdutos) : opcoes_.enderecoServico;
    // The caller's sleeper is used when one is given, otherwise the process sleeper.
    platform::Sleeper& pausa = opcoes_.pausa != nullptr ? *opcoes_.pausa : platform::DefaultSleeper();
    for (; !consulta.Eof(); consulta.Next()) {
      const std::string coditem = consulta.FieldByName("CODITEM").AsString();
      TfrmeAguarde::ShowAguardar("Aguarde - Consultando imagens do Produto: " + coditem);
      TfrmeAguarde::SetPermiteCancelar(true);
      platform::CurrentUi().ProcessEvents();
      // Escape is checked after the wait window has processed events, so a cancel stops the loop
      // before the next product. Products already handled stay marked.
      if (opcoes_.usuarioPressionouEsc && opcoes_.usuarioPressionouEsc()) break;

      const std::string codigo = TrimTexto(coditem);
      const std::string linha = coditem + " - " + consulta.FieldByName("DESCRICAO").AsString() + "\n";
      // A code that fails this check is recorded as missing and marked handled without any
      // download or pause.
      if (CodigoSaiDaPasta(codigo)) {
        AnotaFaltante(linha);
        MarcaProduto(dtm_.adst_ITEM, coditem);
        continue;
      }
      const std::string imagem = platform::ResolveCase(pasta_ + "P" + codigo + ".png");
      const std::string temporario = pasta_ + "PTemp" + codigo + ".png";
      // An existing picture is kept. The product is only marked, is not counted, and no pause
      // follows.
      if (platform::FileExists(imagem)) {
        MarcaProduto(dtm_.adst_ITEM, coditem);
        continue;
      }
      const std::string gtin = consulta.FieldByName("EAN_UNPRO").AsString();
      // The download goes to a temporary name, and only a file that passes the PNG check is
      // renamed onto the final name. A failed or partial download therefore never becomes
      // P<code>.png.
      if (BaixaArquivo(EnderecoImagemGtin(base, gtin), temporario) && ImagemPNGValida(temporario) &&
          Renomeia(temporario, imagem)) {
        RemoveArquivo(temporario);
        encontrados_ += linha;
        ++totalEncontrados_;
      } else {
        // A failure anywhere in the chain (download, PNG check or rename) counts the product as
        // missing. It is still marked below, so it won't be asked for again.
        RemoveArquivo(temporario);
        AnotaFaltante(linha);
      }
      MarcaProduto(dtm_.adst_ITEM, coditem);
      // Every product that reached the download step waits kPausaEntreDownloadsMs, whatever the
      // result.
      pausa.SleepMs(kPausaEntreDownloadsMs);
    }
  }

  void AnotaFaltante(const std::string& linha) {
    faltantes_ += linha;
    ++totalFaltantes_;
  }

  void Conclui(std::int64_t inicio) {
    dtm_.adsq_Auxiliar.Close();
    dtm_.adst_ITEM.Close();
    TfrmeAguarde::FecharAguardar();
    // The elapsed time comes from the data module's clock. For example, 3,725,000 ms shows as
    // 01:02:05.
    const std::int64_t decorrido = dtm_.Relogio().Now().TotalMilliseconds() - inicio;
    texto_ += encontrados_;
    AdicionaLinha(texto_, "Total Produtos Econtrados: " + std::to_string(totalEncontrados_));
    texto_ += faltantes_;
    AdicionaLinha(texto_, "Total Produtos não Econtrados: " + std::to_string(totalFaltantes_));
    AdicionaLinha(texto_, "");
    AdicionaLinha(texto_, "Tempo total gasto: " + DuracaoHoraMinutoSegundo(decorrido));
    memo_.setPlainText(QString::fromStdString(texto_));
  }

  Tdtm_DFE& dtm_;
  QPlainTextEdit& memo_;
  const BaixaImagensOpcoes& opcoes_;
  std::string pasta_;
  std::string texto_;
  // These headers come first in their sections of the summary, and the product lines are appended
  // after them.
  std::string encontrados_ = "Produtos com fotos adicionadas:\n\n";
  std::string faltantes_ = "\n\nProdutos não encontrados fotos:\n\n";
  int totalEncontrados_ = 0;
  int totalFaltantes_ = 0;
};

}  // namespace

std::string PastaImagensProdutos(Tdtm_DFE& dtm) {
  // When system parameter 14/406 is "1", the system folder's img is used. Any other value,
  // including an empty one, uses the company folder.
  const std::string pasta = LeParametroSistema(dtm.adsq_Auxiliar, kParametroPastaImagensRegistro,
                                               kParametroPastaImagensChave) == "1"
                                ? JuntaPastaErp(dtm.sPath_SISTEMA, "img")
                                : dtm.sPath_Empresa;
  return platform::IncludeTrailingSlash(platform::ToNativePath(pasta));
}

std::string EnderecoImagemGtin(const std::string& base, const std::string& gtin) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string endereco = base + "/api/gtin/";
  // The GTIN is trimmed and then tested byte by byte. For example, "789 12/3" becomes
  // "789%2012%2F3".
  for (const char c : platform::Trim(gtin)) {
    const auto byte = static_cast<unsigned char>(c);
    if (platform::IsLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      endereco += c;
    } else {
      endereco += '%';
      // Each escaped byte is written as its high nibble and then its low nibble, in upper-case
      // hex.
      endereco += kHex[byte >> 4];
      endereco += kHex[byte & 0x0F];
    }
  }
  return endereco;
}

std::string DuracaoHoraMinutoSegundo(std::int64_t milissegundos) {
  // A negative duration counts as zero, and milliseconds below a whole second are dropped.
  const std::int64_t segundos = milissegundos < 0 ? 0 : milissegundos / 1000;
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02lld:%02lld:%02lld", static_cast<long long>(segundos / 3600),
                static_cast<long long>(segundos / 60 % 60), static_cast<long long>(segundos % 60));
  return texto;
}

void BaixaImagensProdutos(Tdtm_DFE& dtm, QPlainTextEdit& MemoDados, const BaixaImagensOpcoes& opcoes) {
  Download(dtm, MemoDados, opcoes).Executa();
}

}  // namespace quenlo
