/*
 * Resets the endorsement response records between calls and appends coded error items. Each
 * subclass Clear runs the base reset first and then empties its own fields, so one call resets the
 * whole record.
 */
#include "services/ane/ane_response.h"

namespace quenlo {

void TANeWebserviceResponse::Clear() {
  Sucesso = false;
  Numero.clear();
  Serie.clear();
  Filial.clear();
  CNPJCliente.clear();
  CTe.clear();
  tpDoc.clear();
  Protocolo.clear();
  Status.clear();
  // A default-constructed DateTime replaces the previous time.
  DataHora = platform::DateTime();
  DadosSeguro.Clear();
  Info.Clear();
  Erros.Clear();
  Alertas.Clear();
  ArquivoEnvio.clear();
  ArquivoRetorno.clear();
  EnvelopeEnvio.clear();
  EnvelopeRetorno.clear();
}

void TANeWebserviceResponse::AdicionarErro(const std::string& codigo,
                                           const std::string& descricao) {
  // New appends the item to the owning list and returns it, so the fields are set on the stored
  // item. The other three fields stay empty.
  TANeEvento& erro = Erros.New();
  erro.Codigo = codigo;
  erro.Descricao = descricao;
}

void TANeEnviarResponse::Clear() {
  TANeWebserviceResponse::Clear();
  CodigoVerificacao.clear();
  NomeArq.clear();
}

void TANeConsultarResponse::Clear() {
  TANeWebserviceResponse::Clear();
  Chave.clear();
}

}  // namespace quenlo
