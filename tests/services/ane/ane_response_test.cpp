/*
 * Checks the response records that providers fill. Preencher sets every field of either response
 * type, including the lists, and ExpectVazio checks that each one is empty again after Clear, so a
 * reused record carries nothing from an earlier call. The second test checks that the event lists
 * keep insertion order. It also checks that AdicionarErro stores a code and description with an
 * empty correction, and that an out-of-range read or insert throws EFiscDFeException.
 */
#include "services/ane/ane_response.h"

#include <gtest/gtest.h>

#include "dfe/exceptions.h"

namespace quenlo {
namespace {

// A template lets one filler serve both TANeEnviarResponse and TANeConsultarResponse. Erros gets
// two items so that Clear must empty more than one.
template <typename R>
void Preencher(R& r) {
  r.Sucesso = true;
  r.Numero = "1";
  r.Serie = "2";
  r.Filial = "3";
  r.CNPJCliente = "4";
  r.CTe = "5";
  r.tpDoc = "6";
  r.DataHora = platform::DateTime::Encode(2024, 5, 15);
  r.Protocolo = "7";
  r.Status = "8";
  r.Alertas.New().Codigo = "A1";
  r.Erros.New().Codigo = "E1";
  r.Erros.New().Codigo = "E2";
  r.EnvelopeEnvio = "<env/>";
  r.EnvelopeRetorno = "<ret/>";
  // XmlEnvio and XmlRetorno return references that are written through here. The test then reads
  // the same values back as ArquivoEnvio and ArquivoRetorno.
  r.XmlEnvio() = "<e/>";
  r.XmlRetorno() = "<r/>";
  r.DadosSeguro.New().ValorAverbado = 10.5;
  r.Info.New().Descricao = "i";
}

template <typename R>
void ExpectVazio(const R& r) {
  EXPECT_FALSE(r.Sucesso);
  // ArquivoEnvio and ArquivoRetorno are checked too, because the filler wrote them only through
  // the Xml accessors.
  for (const std::string* texto :
       {&r.Numero, &r.Serie, &r.Filial, &r.CNPJCliente, &r.CTe, &r.tpDoc, &r.Protocolo, &r.Status,
        &r.EnvelopeEnvio, &r.EnvelopeRetorno, &r.ArquivoEnvio, &r.ArquivoRetorno})
    EXPECT_EQ(*texto, "");
  EXPECT_TRUE(r.DataHora.IsZero());
  // One sum covers all four lists, so any leftover item in any of them makes it nonzero.
  EXPECT_EQ(r.Alertas.Count() + r.Erros.Count() + r.DadosSeguro.Count() + r.Info.Count(), 0u);
}

TEST(ANeResponse, ClearLeavesNothingOfTheLastCall) {
  TANeEnviarResponse enviar;
  Preencher(enviar);
  enviar.CodigoVerificacao = "c";
  enviar.NomeArq = "n";
  EXPECT_EQ(enviar.ArquivoEnvio, "<e/>");  // XmlEnvio is the same field
  EXPECT_EQ(enviar.ArquivoRetorno, "<r/>");
  enviar.Clear();
  ExpectVazio(enviar);
  EXPECT_EQ(enviar.CodigoVerificacao, "");
  EXPECT_EQ(enviar.NomeArq, "");

  TANeConsultarResponse consultar;
  Preencher(consultar);
  consultar.Chave = "k";
  consultar.Clear();
  ExpectVazio(consultar);
  EXPECT_EQ(consultar.Chave, "");
}

TEST(ANeResponse, ListsKeepOrderAndRefuseBadIndexes) {
  TANeWebserviceResponse r;
  r.AdicionarErro("X999", "Erro de Conexão: x");
  auto item = std::make_unique<TANeEvento>();
  item->Codigo = "X001";
  // Inserting at index 0 puts X001 ahead of the X999 added before it.
  r.Erros.Insert(0, std::move(item));
  ASSERT_EQ(r.Erros.Count(), 2u);
  EXPECT_EQ(r.Erros[0].Codigo, "X001");
  EXPECT_EQ(r.Erros[1].Codigo, "X999");
  EXPECT_EQ(r.Erros[1].Descricao, "Erro de Conexão: x");
  EXPECT_EQ(r.Erros[1].Correcao, "");
  // Items(2) on a two-item list is one past the end, and Insert at 5 is further out still; both
  // must throw.
  EXPECT_THROW(r.Erros.Items(2), EFiscDFeException);
  EXPECT_THROW(r.Erros.Insert(5, std::make_unique<TANeEvento>()), EFiscDFeException);
}

}  // namespace
}  // namespace quenlo
