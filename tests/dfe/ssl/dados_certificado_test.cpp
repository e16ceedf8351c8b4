// The texts a certificate record derives from its subject and issuer.
#include <gtest/gtest.h>

#include "dfe/ssl/dados_certificado.h"

namespace quenlo {
namespace {

TEST(DadosCertificadoTest, SubjectGivesCompanyNameAndNumber) {
  struct Case {
    std::string subject;
    std::string razaoSocial;
    std::string cnpj;
  };
  // The CN text before ':' is the company name. The digits after it must pass the CNPJ check (14
  // digits) or the CPF check (11 digits), or the number is left empty. The CN need not come first,
  // and without a CN both fields are empty.
  const Case cases[] = {
      {"CN=EMPRESA TESTE LTDA:11222333000181, OU=AR, O=ICP-Brasil, C=BR", "EMPRESA TESTE LTDA",
       "11222333000181"},
      // Only 14 characters are read: a punctuated number loses its end.
      {"CN=EMPRESA:11.222.333/0001-81", "EMPRESA", ""},
      {"CN=JOAO DA SILVA:52998224725, O=ICP-Brasil", "JOAO DA SILVA", "52998224725"},  // a CPF
      {"CN=EMPRESA:11222333000182, O=X", "EMPRESA", ""},   // wrong check digit
      {"CN=EMPRESA:00000000000000", "EMPRESA", ""},        // zeros are no CNPJ
      {"CN=OUTRA EMPRESA SA, O=ICP-Brasil, C=BR", "OUTRA EMPRESA SA", ""},
      {"CN=SEM VIRGULA", "SEM VIRGULA", ""},
      {"O=ICP-Brasil, C=BR", "", ""},
      {"C=BR, O=ICP-Brasil, CN=FIM:11222333000181", "FIM", "11222333000181"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    // Each row uses a new record, so nothing derived by an earlier row is left over.
    TDadosCertificado dados;
    dados.SetSubjectName(c.subject);
    EXPECT_EQ(dados.RazaoSocial(), c.razaoSocial);
    EXPECT_EQ(dados.CNPJ(), c.cnpj);
  }
}

TEST(DadosCertificadoTest, IssuerGivesTheAuthority) {
  struct Case {
    std::string issuer;
    std::string certificadora;
  };
  const Case cases[] = {
      {"CN=AC SOLUTI Multipla v5, OU=AC SOLUTI, O=ICP-Brasil, C=BR", "AC SOLUTI Multipla v5"},
      {"CN=AC Certisign RFB G5, OU=Secretaria da Receita Federal do Brasil - RFB", "AC Certisign"},
      {"CN=  AC SOZINHA  ", "AC SOZINHA"},
      {"OU=Sem nome comum", ""},
  };
  for (const auto& c : cases) {
    TDadosCertificado dados;
    dados.SetIssuerName(c.issuer);
    EXPECT_EQ(dados.Certificadora(), c.certificadora) << c.issuer;
  }
}

TEST(DadosCertificadoTest, OnlyAChangedSubjectDerivesAgain) {
  TDadosCertificado dados;
  dados.SetSubjectName("CN=EMPRESA TESTE LTDA:11222333000181");
  dados.SetCNPJ("99");  // as a back end would, from another source
  // The same subject set again does not derive the fields again, so the CNPJ set separately
  // survives.
  dados.SetSubjectName("CN=EMPRESA TESTE LTDA:11222333000181");
  EXPECT_EQ(dados.CNPJ(), "99");
  dados.SetTipo(tpcA3);
  // Clear resets the subject, the type to tpcDesconhecido and the expiry date to zero.
  dados.Clear();
  EXPECT_EQ(dados.SubjectName(), "");
  EXPECT_EQ(dados.Tipo(), tpcDesconhecido);
  EXPECT_TRUE(dados.DataVenc().IsZero());
}

TEST(DadosCertificadoTest, ListOwnsItsRecords) {
  TListaCertificados lista;
  // New creates a record inside the list and returns it for filling. Add takes ownership of a
  // record built outside.
  lista.New().SetNumeroSerie("01");
  auto outro = std::make_unique<TDadosCertificado>();
  outro->SetNumeroSerie("02");
  lista.Add(std::move(outro));
  ASSERT_EQ(lista.Count(), 2u);
  EXPECT_EQ(lista[1].NumeroSerie(), "02");
  // Indexing past Count throws std::out_of_range.
  EXPECT_THROW(lista[2], std::out_of_range);
  lista.Clear();
  EXPECT_EQ(lista.Count(), 0u);
}

}  // namespace
}  // namespace quenlo
