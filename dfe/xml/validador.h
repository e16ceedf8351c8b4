#pragma once
// Checks and formats Brazilian document numbers: CPF, CNPJ (alphanumeric
// too), state registrations, GTIN and a dozen other kinds. A check reports
// by message text; it raises only when asked to (RaiseExcept).
#include <functional>
#include <string>

#include "dfe/xml/calc_digito.h"
#include "dfe/xml/validador_tipo.h"

namespace quenlo {

// Called with every message a failed check produces.
using TFiscValidadorMsg = std::function<void(const std::string& mensagem)>;

class TFiscValidador {
 public:
  TFiscValidador() = default;

  // True when DoctoValidado is a valid document of TipoDocto.
  bool Validar();
  // The normalised document in the display format of its kind.
  std::string Formatar();

  const std::string& IgnorarChar() const { return fsIgnorarChar; }
  void SetIgnorarChar(std::string value) { fsIgnorarChar = std::move(value); }
  const std::string& Documento() const { return fsDocumento; }
  // A different document marks the validator as not yet validated.
  void SetDocumento(const std::string& value);
  // The state (UF) for state registrations and postal codes.
  const std::string& Complemento() const { return fsComplemento; }
  void SetComplemento(std::string value) { fsComplemento = std::move(value); }
  const std::string& DoctoValidado() const { return fsDocto; }
  const std::string& MsgErro() const { return fsMsgErro; }
  bool RaiseExcept() const { return fsRaiseExcept; }
  void SetRaiseExcept(bool value) { fsRaiseExcept = value; }
  void SetOnMsgErro(TFiscValidadorMsg handler) { fsOnMsgErro = std::move(handler); }
  TFiscValTipoDocto TipoDocto() const { return fsTipoDocto; }
  void SetTipoDocto(TFiscValTipoDocto value) { fsTipoDocto = value; }
  bool PermiteVazio() const { return fsPermiteVazio; }
  void SetPermiteVazio(bool value) { fsPermiteVazio = value; }
  // Left-fill with zeros to the kind's length before checking; a longer
  // document is never cut.
  bool AjustarTamanho() const { return fsAjustarTamanho; }
  void SetAjustarTamanho(bool value) { fsAjustarTamanho = value; }
  TFiscCalcDigito& Modulo() { return fsModulo; }
  // Append the computed check digit to a wrong-digit message.
  bool ExibeDigitoCorreto() const { return fsExibeDigitoCorreto; }
  void SetExibeDigitoCorreto(bool value) { fsExibeDigitoCorreto = value; }
  const std::string& DigitoCalculado() const { return fsDigitoCalculado; }

 private:
  std::string Normalizar() const;
  // Runs the kind's check; fsMsgErro stays empty when the document is valid.
  void VerificarTipo();
  // `mensagem`, followed by `sufixo` and the computed digit when asked for.
  std::string ComDigito(const std::string& mensagem, const std::string& sufixo) const;
  // The document left-filled to `tamanho` when AjustarTamanho is on.
  std::string Ajustado(std::size_t tamanho) const;

  void ValidarCPF();
  void ValidarCNPJ();
  void ValidarUF();
  void ValidarInscricaoEstadual();
  void ValidarCheque();
  void ValidarPIS();
  void ValidarCEP();
  void ValidarCartaoCredito();
  void ValidarSuframa();
  void ValidarGTIN();
  void ValidarRenavam();
  void ValidarEmail();
  void ValidarCNH();
  void ValidarPrefixoGTIN();
  void ValidarCAEPF();
  void ValidarPlacaMercosul();
  void ValidarCNS();

  std::string fsIgnorarChar = "./-";
  std::string fsDocumento;
  std::string fsComplemento;
  std::string fsDocto;
  std::string fsMsgErro;
  bool fsRaiseExcept = false;
  TFiscValidadorMsg fsOnMsgErro;
  TFiscValTipoDocto fsTipoDocto = docCPF;
  bool fsPermiteVazio = false;
  bool fsAjustarTamanho = false;
  TFiscCalcDigito fsModulo;
  bool fsExibeDigitoCorreto = false;
  std::string fsDigitoCalculado;
};

}  // namespace quenlo
