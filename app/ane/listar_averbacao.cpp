/*
 * Appends the reply's sections to the result memo, one line per label. Each section is headed by a
 * blank line and a title, and each item is closed by a dashed line. Only ListarDadosSeguro writes
 * anywhere else: it copies each insurance item into the endorsement record before listing it.
 */
#include "app/ane/listar_averbacao.h"

#include <QPlainTextEdit>
#include <QString>

#include "app/ane/textos_averbacao.h"
#include "platform/text/money.h"

namespace quenlo {

namespace {

void Linha(QPlainTextEdit& memo, const std::string& texto) { memo.appendPlainText(QString::fromStdString(texto)); }

}  // namespace

void ListarErros(QPlainTextEdit& memo, const TANeEventoCollection& lista) {
  // Returning early on an empty list keeps a title with nothing under it out of the memo.
  if (lista.Count() == 0) return;
  Linha(memo, " ");
  Linha(memo, "Erro(s):");
  for (const auto& item : lista) {
    Linha(memo, "Código  : " + item->Codigo);
    Linha(memo, "Mensagem: " + item->Descricao);
    Linha(memo, "Correção: " + item->Correcao);
    // Errors also carry the expected and informed values, which the alert listing below leaves
    // out.
    Linha(memo, "Valor Esperado: " + item->ValorEsperado);
    Linha(memo, "Valor Informado: " + item->ValorInformado);
    Linha(memo, "---------");
  }
}

void ListarAlertas(QPlainTextEdit& memo, const TANeEventoCollection& lista) {
  if (lista.Count() == 0) return;
  Linha(memo, " ");
  Linha(memo, "Alerta(s):");
  for (const auto& item : lista) {
    Linha(memo, "Código  : " + item->Codigo);
    Linha(memo, "Mensagem: " + item->Descricao);
    Linha(memo, "Correção: " + item->Correcao);
    Linha(memo, "---------");
  }
}

void ListarDadosSeguro(QPlainTextEdit& memo, const TDadosSeguroCollection& lista, TAVERBACAO& averbacao) {
  if (lista.Count() == 0) return;
  Linha(memo, " ");
  Linha(memo, "Dados do Seguro:");
  for (const auto& item : lista) {
    // Every field is overwritten for each item, so after several items the record holds the last
    // item's values, and an item with an empty number clears an earlier one.
    averbacao.NO_AVERBACAO = item->NumeroAverbacao;
    averbacao.CNPJ_SEGURADORA = item->CNPJSeguradora;
    averbacao.NOME_SEGURADORA = item->NomeSeguradora;
    averbacao.NO_APOLICE = item->NumApolice;
    averbacao.TIPO_MOV = item->TpMov;
    averbacao.TIPO_DDR = item->TpDDR;
    // The record stores the value as Money, while the memo line shows the double through
    // NumeroGeralComoTexto.
    averbacao.VR_AVERBADO = platform::Money::FromDouble(item->ValorAverbado);
    averbacao.RAMO_AVERBADO = item->RamoAverbado;
    Linha(memo, "Numero Averbação: " + item->NumeroAverbacao);
    Linha(memo, "CNPJ Seguradora : " + item->CNPJSeguradora);
    Linha(memo, "Nome Seguradora : " + item->NomeSeguradora);
    Linha(memo, "Numero Apolice  : " + item->NumApolice);
    Linha(memo, "Tipo Movimento  : " + item->TpMov);
    Linha(memo, "Tipo de DDR     : " + item->TpDDR);
    Linha(memo, "Valor Averbado  : " + NumeroGeralComoTexto(item->ValorAverbado));
    Linha(memo, "Ramo Averbado   : " + item->RamoAverbado);
    Linha(memo, "---------");
  }
}

void ListarInformacoes(QPlainTextEdit& memo, const TInfoCollection& lista) {
  if (lista.Count() == 0) return;
  Linha(memo, " ");
  Linha(memo, "Informações:");
  for (const auto& item : lista) {
    Linha(memo, "Código  : " + item->Codigo);
    Linha(memo, "Mensagem: " + item->Descricao);
    Linha(memo, "---------");
  }
}

}  // namespace quenlo
