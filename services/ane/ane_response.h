#pragma once
// Response records of the endorsement component: the outcome of the last
// send (TANeEnviarResponse) and of the last consult (TANeConsultarResponse),
// kept by the holder TWebServicesANe. The provider fills them; failures inside a
// call arrive as coded items of Erros.
#include <string>

#include "platform/text/datetime.h"
#include "services/ane/lista_dona.h"

namespace quenlo {

struct TANeEvento {
  std::string Codigo;
  std::string Descricao;
  std::string Correcao;
  std::string ValorEsperado;
  std::string ValorInformado;
};

struct TDadosSeguro {
  std::string NumeroAverbacao;
  std::string CNPJSeguradora;
  std::string NomeSeguradora;
  std::string NumApolice;
  std::string TpMov;
  std::string TpDDR;
  double ValorAverbado = 0;
  std::string RamoAverbado;
};

struct TInfo {
  std::string Codigo;
  std::string Descricao;
};

// Owning lists with New(): creates an item, appends it and returns it.
template <typename T>
class TListaDeItens : public TListaDona<T> {
 public:
  T& New() {
    auto item = std::make_unique<T>();
    T& novo = *item;
    this->Add(std::move(item));
    return novo;
  }
};

using TANeEventoCollection = TListaDeItens<TANeEvento>;
using TDadosSeguroCollection = TListaDeItens<TDadosSeguro>;
using TInfoCollection = TListaDeItens<TInfo>;

class TANeWebserviceResponse {
 public:
  TANeWebserviceResponse() = default;
  virtual ~TANeWebserviceResponse() = default;
  TANeWebserviceResponse(const TANeWebserviceResponse&) = delete;
  TANeWebserviceResponse& operator=(const TANeWebserviceResponse&) = delete;

  // Empties every text, DataHora and the four lists, and sets Sucesso false
  // so a failed call never shows the success of the one before.
  virtual void Clear();

  // Adds an error item with code and description only.
  void AdicionarErro(const std::string& codigo, const std::string& descricao);

  bool Sucesso = false;
  std::string Numero;
  std::string Serie;
  std::string Filial;
  std::string CNPJCliente;
  std::string CTe;
  std::string tpDoc;
  platform::DateTime DataHora;
  std::string Protocolo;
  std::string Status;
  TANeEventoCollection Alertas;
  TANeEventoCollection Erros;
  std::string EnvelopeEnvio;    // the request body as sent (the client's Envio)
  std::string EnvelopeRetorno;  // the raw reply (the client's Retorno)
  std::string ArquivoEnvio;     // the message built by the provider
  std::string ArquivoRetorno;   // the extracted reply data
  TDadosSeguroCollection DadosSeguro;
  TInfoCollection Info;

  // Second names of ArquivoEnvio and ArquivoRetorno.
  std::string& XmlEnvio() { return ArquivoEnvio; }
  const std::string& XmlEnvio() const { return ArquivoEnvio; }
  std::string& XmlRetorno() { return ArquivoRetorno; }
  const std::string& XmlRetorno() const { return ArquivoRetorno; }
};

class TANeEnviarResponse : public TANeWebserviceResponse {
 public:
  void Clear() override;

  std::string CodigoVerificacao;
  std::string NomeArq;
};

class TANeConsultarResponse : public TANeWebserviceResponse {
 public:
  void Clear() override;

  std::string Chave;  // the document key to consult
};

// The component's holder of the two records.
class TWebServicesANe {
 public:
  TANeEnviarResponse& Enviar() { return FEnviar; }
  const TANeEnviarResponse& Enviar() const { return FEnviar; }
  TANeConsultarResponse& Consultar() { return FConsultar; }
  const TANeConsultarResponse& Consultar() const { return FConsultar; }

 private:
  TANeEnviarResponse FEnviar;
  TANeConsultarResponse FConsultar;
};

}  // namespace quenlo
