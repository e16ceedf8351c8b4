#pragma once
// File section of a component's configuration: the folders it saves to and
// reads schemas from, the endpoint-list file, and the rule that builds a save
// folder from CNPJ, model, date and literal parts.
#include <string>
#include <vector>

#include "platform/ini/ini_file.h"
#include "platform/text/datetime.h"

namespace quenlo {

class TConfiguracoes;

enum TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

// "(nenhum)", "CNPJ", "Modelo", "Data", "Literal", "IE".
std::string NomeOrdenacaoPath(TTagOrdenacaoPath tag);

struct TDownloadConf {
  std::string PathDownload;
  bool SepararPorNome = false;
};

class TArquivosConf {
 public:
  explicit TArquivosConf(TConfiguracoes* configuracoes);
  virtual ~TArquivosConf() = default;
  TArquivosConf(const TArquivosConf&) = delete;
  TArquivosConf& operator=(const TArquivosConf&) = delete;

  virtual void Assign(const TArquivosConf& de);
  virtual void GravarIni(platform::IniFile& ini) const;
  virtual void LerIni(const platform::IniFile& ini);
  // Builds the save folder below `aPath` (PathSalvar when empty) from the
  // path parts in OrdenacaoPath order, creates it and returns it.
  virtual std::string GetPath(const std::string& aPath, const std::string& aLiteral,
                              const std::string& cnpj = {}, const std::string& ie = {},
                              platform::DateTime data = {}, const std::string& modeloDescr = {});

  // Folders for downloaded documents (below PathDownload, or PathSalvar).
  std::string GetPathDownload(const std::string& xNome, const std::string& cnpj = {},
                              const std::string& ie = {}, platform::DateTime data = {});
  std::string GetPathDownloadEvento(const std::string& tipoEvento, const std::string& xNome,
                                    const std::string& cnpj = {}, const std::string& ie = {},
                                    platform::DateTime data = {});

  // Empty means the program folder + "Docs" / "Schemas"; reading gives the
  // trimmed folder with one trailing '/'.
  std::string PathSalvar() const;
  void SetPathSalvar(const std::string& valor) { FPathSalvar = valor; }
  std::string PathSchemas() const;
  void SetPathSchemas(const std::string& valor) { FPathSchemas = valor; }
  // Empty means the program folder + ResourceName + ".ini".
  std::string IniServicos() const;
  void SetIniServicos(const std::string& valor) { FIniServicos = valor; }

  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool valor) { FSalvar = valor; }
  bool AdicionarLiteral() const { return FAdicionarLiteral; }
  void SetAdicionarLiteral(bool valor) { FAdicionarLiteral = valor; }
  bool SepararPorCNPJ() const { return FSepararPorCNPJ; }
  void SetSepararPorCNPJ(bool valor) { FSepararPorCNPJ = valor; }
  bool SepararPorIE() const { return FSepararPorIE; }
  void SetSepararPorIE(bool valor) { FSepararPorIE = valor; }
  bool SepararPorModelo() const { return FSepararPorModelo; }
  void SetSepararPorModelo(bool valor) { FSepararPorModelo = valor; }
  bool SepararPorAno() const { return FSepararPorAno; }
  void SetSepararPorAno(bool valor) { FSepararPorAno = valor; }
  // Off also switches SepararPorDia off.
  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool valor);
  // On also switches SepararPorMes on.
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool valor);

  // Order of the path parts; filled from the flags by the first GetPath when
  // empty.
  std::vector<TTagOrdenacaoPath>& OrdenacaoPath() { return FOrdenacaoPath; }
  const std::vector<TTagOrdenacaoPath>& OrdenacaoPath() const { return FOrdenacaoPath; }
  TDownloadConf& DownloadDFe() { return FDownloadDFe; }
  const TDownloadConf& DownloadDFe() const { return FDownloadDFe; }

 protected:
  TConfiguracoes* fpConfiguracoes;

 private:
  std::string PastaPadrao(std::string& campo, const std::string& sufixo) const;

  mutable std::string FPathSalvar;
  mutable std::string FPathSchemas;
  mutable std::string FIniServicos;
  bool FSalvar = true;
  bool FAdicionarLiteral = false;
  bool FSepararPorCNPJ = false;
  bool FSepararPorIE = false;
  bool FSepararPorModelo = false;
  std::vector<TTagOrdenacaoPath> FOrdenacaoPath;
  bool FSepararPorAno = false;
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
  TDownloadConf FDownloadDFe;
};

}  // namespace quenlo
