/*
 * Builds a complete demo ERP installation on disk: the folder layout, a company certificate placed
 * where the program and the user store look for it, the INI files, optional endpoint lists that
 * send every service to demo addresses, the schema folders, and the company tables filled with
 * fixed demo rows. CriaArvoreErpDemo runs these steps in order, and the certificate must exist
 * before the INI step because CONFIGKP.INI records its serial. Every row value is fixed except the
 * first GNRE guide's due date, which follows today's date, and the password cipher gets a constant
 * starting value. TrocaSeguradoraDemo rewrites only DADOS2 on an existing tree, and
 * VariaveisAmbiente lists the variables that point the program at the tree.
 */
#include "tools/demo_erp/demo_erp_tree.h"

#include <filesystem>
#include <fstream>

#include "app/ane/porto_seguro_indy.h"
#include "app/funcoes.h"
#include "app/rest/rest_urls.h"
#include "platform/clock/clock.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/datetime.h"
#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"
#include "tools/erp_tables/erp_table_writer.h"

#ifndef QUENLO_SOURCE_DIR
// Without a build-time definition, Schemas looks for data/schemas relative to the current
// directory.
#define QUENLO_SOURCE_DIR "."
#endif

namespace quenlo::demo {
namespace {

using erp_tables::ErpTableWriter;
using platform::DateTime;
using platform::JoinPath;

// The company name and CNPJ go into DADOSSIS, into the emitter of every demo XML, and into the
// generated certificate.
constexpr const char* kRazaoSocial = "TRANSPORTES DEMONSTRACAO LTDA";
constexpr const char* kCnpj = "11222333000181";
// DADOSSIS.CER_DIR: the PFX is <system folder>\certificados\<CER_DIR>.pfx.
constexpr const char* kNomeCertificado = "EMPRESA_DEMO";

// Access keys of the demo documents (check digits valid, issued by the company).
constexpr const char* kChaveCte41 = "35261211222333000181570010000000411000004105";
constexpr const char* kChaveCte42 = "35261211222333000181570010000000421000004200";
// Belongs to the cancelled SICRTC row; no XML file is written for this key.
constexpr const char* kChaveCte43 = "35261211222333000181570010000000431000004304";
// The CIOT number of the ANTT operation 1002, as the generator once gave it.
constexpr std::string_view kAnttCodCiot = "123456789012";
// Shared by the SIMDFEREG row of MDF-e 000000042 and by the name of its XML file.
constexpr const char* kChaveMdfe42 = "35261211222333000181580010000000421000004203";

// Creates the parent folders, then writes in binary mode so the CRLF line ends reach the file
// unchanged, replacing any earlier content. The stream state is checked after close, so a failed
// open or a failed write throws with the path; the result of ForceDirectories is not checked on
// its own.
void EscreveTexto(const std::string& caminho, const std::string& texto) {
  platform::ForceDirectories(platform::ExtractFileDir(caminho));
  std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
  arquivo << texto;
  arquivo.close();
  if (!arquivo) throw platform::Exception("Não foi possível gravar " + caminho);
}

// Overwrites an existing target and turns the copy's error code into a platform::Exception that
// carries the system's message.
void CopiaArquivo(const std::string& de, const std::string& para) {
  platform::ForceDirectories(platform::ExtractFileDir(para));
  std::error_code erro;
  std::filesystem::copy_file(de, para, std::filesystem::copy_options::overwrite_existing, erro);
  if (erro) throw platform::Exception("Não foi possível copiar " + de + " para " + para + ": " + erro.message());
}

// Passwords are kept enciphered in the ERP's rows, with the program's key; a
// fixed starting value keeps the tree the same from run to run.
std::string Cifra(std::string_view senha) {
  // The starting value is drawn from this constant instead of a random draw, so the same password
  // enciphers to the same text on every run.
  CipherSetup setup;
  setup.drawStartingValue = [] { return 0x5A; };
  return CriptografaTexto("C", senha, setup);
}

// Turns the string_view constants into std::string so they can be joined with + and stored as
// cells.
std::string Texto(std::string_view t) { return std::string(t); }

// The single company row. CER_DIR names the certificate that LayoutArvoreDemo places at
// certificados/EMPRESA_DEMO.pfx, the PFX password is stored enciphered, and TAM_ITEM 5 matches the
// five-character item codes written by Produtos.
void Dadossis(const std::string& pasta) {
  ErpTableWriter("DADOSSIS", pasta)
      .Row({{"UF", "SP"},
            {"EMPRESA", kRazaoSocial},
            {"CGC", kCnpj},
            {"END", "RUA DAS FLORES"},
            {"NUMERO", "100"},
            {"COD_MUN", "3550308"},
            {"CEP", "01001000"},
            {"TELEFONE", "1133334444"},
            {"CER_DIR", kNomeCertificado},
            {"CER_SENHA", Cifra(kSenhaPfxDemo)},
            {"CFG_NFE", "H"},
            {"TAM_ITEM", 5}})
      .Write();
}

// Picks the insurer. ATM keeps type "01" with ATM credentials, ELT only changes the type to "02"
// and keeps the ATM credentials, and PortoSeguro keeps "01" and the ATM code but swaps in the
// portal's user and password. The CIOT fields are the same for every choice, and
// TrocaSeguradoraDemo calls this again on an existing tree.
void Dados2(const std::string& pasta, SeguradoraDemo seguradora) {
  std::string tipo = "01", usuario = Texto(kAtmUsuario), senha = Texto(kAtmSenha), codigo = Texto(kAtmCodigo);
  if (seguradora == SeguradoraDemo::ELT) tipo = "02";
  if (seguradora == SeguradoraDemo::PortoSeguro) {
    // The portal is not one of the web-service insurers: the type stays ATM's
    // and the user and password are the portal's.
    usuario = Texto(kPortoSeguroUsuario);
    senha = Texto(kPortoSeguroSenha);
  }
  ErpTableWriter("DADOS2", pasta)
      .Row({{"IPEF_CFG", "H"},
            {"IPEF_TIPO", "02"},
            {"IPEF_USER", "demo.ciot"},
            {"IPEF_PSW", Cifra("ciot123")},
            {"IPEF_HASH", Texto(kAilogToken)},
            {"SEGUR_CFG", "H"},
            {"SEGUR_TIPO", tipo},
            {"SEGUR_USER", usuario},
            {"SEGUR_PSW", Cifra(senha)},
            {"SEGUR_COD", codigo}})
      .Write();
}

// A minimal authorised CT-e with the key in both Id and chCTe. The number becomes nCT and is
// appended to "135260000000" to form nProt, so 41 gives "13526000000041"; the dates, amounts and
// cStat 100 are fixed.
std::string XmlCte(const std::string& chave, int numero) {
  const std::string n = std::to_string(numero);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe" +
         chave + "\" versao=\"4.00\"><ide><cUF>35</cUF><mod>57</mod><serie>1</serie><nCT>" + n +
         "</nCT><dhEmi>2026-12-10T10:00:00-03:00</dhEmi><tpAmb>2</tpAmb><UFIni>SP</UFIni><UFFim>RJ</UFFim></ide>"
         "<emit><CNPJ>" + kCnpj + "</CNPJ><xNome>" + kRazaoSocial +
         "</xNome></emit><vPrest><vTPrest>1507.50</vTPrest></vPrest>"
         "<infCTeNorm><infCarga><vCarga>45000.00</vCarga><proPred>CARGA GERAL</proPred></infCarga>"
         "</infCTeNorm></infCte></CTe><protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chCTe>" + chave +
         "</chCTe><dhRecbto>2026-12-10T10:01:00-03:00</dhRecbto><nProt>135260000000" + n +
         "</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>";
}

// A minimal authorised MDF-e; only the key varies, while the number 42 and the protocol are fixed.
std::string XmlMdfe(const std::string& chave) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<mdfeProc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><MDFe><infMDFe Id=\"MDFe" +
         chave + "\" versao=\"3.00\"><ide><cUF>35</cUF><tpAmb>2</tpAmb><mod>58</mod><serie>1</serie>"
         "<nMDF>42</nMDF><UFIni>SP</UFIni><UFFim>MG</UFFim></ide><emit><CNPJ>" + kCnpj + "</CNPJ><xNome>" +
         kRazaoSocial + "</xNome></emit><tot><qCTe>1</qCTe><vCarga>45000.00</vCarga></tot></infMDFe></MDFe>"
         "<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><chMDFe>" + chave +
         "</chMDFe><nProt>935260000000042</nProt><cStat>100</cStat></infProt></protMDFe></mdfeProc>";
}

// CT-e 41 and 42 are active ("A") and get XML files; 43 is cancelled ("C") and gets none. Of the
// two MDF-e rows, only 000000042 has a registration row with its key and an XML file.
void Documentos(const std::string& pasta) {
  ErpTableWriter("SICRTC", pasta)
      .Row({{"CODIGO_CRT", "000041"}, {"SERIE_CRT", "1"}, {"SITUAC_CTE", "A"}, {"CH_CTE", kChaveCte41}})
      .Row({{"CODIGO_CRT", "000042"}, {"SERIE_CRT", "1"}, {"SITUAC_CTE", "A"}, {"CH_CTE", kChaveCte42}})
      .Row({{"CODIGO_CRT", "000043"}, {"SERIE_CRT", "1"}, {"SITUAC_CTE", "C"}, {"CH_CTE", kChaveCte43}})
      .Write();
  ErpTableWriter("SIMDFE", pasta)
      .Row({{"CODIGO_MD", "000000042"}, {"SERIE", "1"}})
      .Row({{"CODIGO_MD", "000000043"}, {"SERIE", "1"}})
      .Write();
  ErpTableWriter("SIMDFEREG", pasta)
      .Row({{"CODIGO_MD", "000000042"}, {"SERIE_MD", "1"}, {"CHAVE", kChaveMdfe42}})
      .Write();
  // Where the endorsement routines look for the authorised documents.
  EscreveTexto(JoinPath(pasta, std::string("CTE/XML/") + kChaveCte41 + "-cte.XML"), XmlCte(kChaveCte41, 41));
  EscreveTexto(JoinPath(pasta, std::string("CTE/XML/") + kChaveCte42 + "-cte.XML"), XmlCte(kChaveCte42, 42));
  EscreveTexto(JoinPath(pasta, std::string("MDFE/XML/") + kChaveMdfe42 + "-mdfe.XML"), XmlMdfe(kChaveMdfe42));
}

// Codes 000010 and 000011 are the customers that LFGNRE and SOPTRANS refer to, and their CNPJs
// reappear as the operation's DOCCONTA and DOCDEST.
void Clientes(const std::string& pasta) {
  ErpTableWriter("CLIENTES", pasta)
      .Row({{"CODIGO_CLI", "000010"}, {"NOME_CLI", "COMERCIO EXEMPLO LTDA"}, {"CGC_CLI", "33444555000172"},
            {"INSEST_CLI", "110042490114"}, {"END_CLI", "AV BRASIL"}, {"NRO_CLI", "2000"},
            {"BAIRRO_CLI", "CENTRO"}, {"CIDADE_CLI", "RIO DE JANEIRO"}, {"ESTADO_CLI", "RJ"},
            {"COD_MUN", "3304557"}, {"CEP_CLI", "20040002"}, {"PAIS_CLI", "BRASIL"}})
      .Row({{"CODIGO_CLI", "000011"}, {"NOME_CLI", "INDUSTRIA MODELO SA"}, {"CGC_CLI", "44555666000110"},
            {"INSEST_CLI", "0623079040081"}, {"END_CLI", "RUA DA INDUSTRIA"}, {"NRO_CLI", "55"},
            {"COMPL_CLI", "GALPAO 2"}, {"BAIRRO_CLI", "DISTRITO"}, {"CIDADE_CLI", "BELO HORIZONTE"},
            {"ESTADO_CLI", "MG"}, {"COD_MUN", "3106200"}, {"CEP_CLI", "30110000"}, {"PAIS_CLI", "BRASIL"}})
      .Write();
}

// The cells of one GNRE guide: the due date is also written as the payment date, the contributor's
// UF is always SP, and the reference period is fixed at 12/2026.
std::vector<erp_tables::NamedCell> GuiaGnre(int codigo, const char* cliente, const char* chave, const char* uf,
                                            double valor, double valorOperacao, const char* receita,
                                            DateTime vencimento) {
  return {{"CODIGO_GNR", codigo}, {"COD_CLI", cliente},      {"TIPO_REG", "1"},
          {"CHAVE_DFE", chave},   {"VENCTO", vencimento},    {"DT_PGTO", vencimento},
          {"UF_CONTRIB", "SP"},   {"UF_FAVOR", uf},          {"VALOR", valor},
          {"VALOR_OPER", valorOperacao}, {"COD_REC", receita},  {"MES_REF", 12},
          {"ANO_REF", 2026},      {"TPDOC_GNR", "10"},       {"GNRE_ST", "N"}};
}

// Guide 3's operation value is parsed from kGnreValorRejeitado with std::stod, which throws if the
// constant is not numeric text.
void Lfgnre(const std::string& pasta) {
  // Guide 1 falls due in another month than the one the guide is sent in,
  // whatever the day: the guide's files and its row must still be kept.
  // Guide 3's principal amount (the operation's value) is the one the demo
  // services reject.
  ErpTableWriter("LFGNRE", pasta)
      .Row(GuiaGnre(1, "000010", "35261211222333000181550010000012341000123400", "RJ", 150.75, 1507.5, "100099",
                    VencimentoEmOutroMes(platform::SystemClock().Now())))
      .Row(GuiaGnre(2, "000011", "35261211222333000181550010000012351000123504", "MG", 88.4, 884.0, "100102",
                    DateTime::Encode(2026, 12, 22)))
      .Row(GuiaGnre(3, "000010", "35261211222333000181550010000012361000123609", "RJ", 66.67,
                    std::stod(Texto(kGnreValorRejeitado)), "100099", DateTime::Encode(2026, 12, 21)))
      .Write();
}

// The catalogue is indexed by position, so its first three entries must be the rice, the oil and
// the coffee, in that order.
void Produtos(const std::string& pasta) {
  const ProdutoDemo& arroz = kProdutosDemo[0];
  const ProdutoDemo& oleo = kProdutosDemo[1];
  const ProdutoDemo& cafe = kProdutosDemo[2];
  // The rice was consulted before and the sugar is no longer sold: the batch
  // consult (a pause of up to 3 s per product) only meets the other three.
  ErpTableWriter("SGTIN", pasta)
      .Row({{"GTIN", Texto(arroz.gtin)}, {"DESCRICAO", Texto(arroz.descricao)}, {"NCM", Texto(arroz.ncm)},
            {"CEST", Texto(arroz.cest)}, {"DT_CONSULT", DateTime::Encode(2026, 11, 3, 9, 30)},
            {"STATUS", "9490"}, {"TIPO_GTIN", "13"}, {"OBSERVACAO", "Consulta realizada com sucesso"}})
      .Row({{"GTIN", "7896215300010"}, {"DESCRICAO", "ACUCAR REFINADO 1KG"}, {"STATUS", "9494"},
            {"DT_CONSULT", DateTime::Encode(2026, 10, 5, 14, 0)}})
      .Write();
  // The picture download (one request a second) meets three products: two
  // with a picture and the coffee, which has none; the unknown GTIN was
  // already looked for.
  auto item = [](const char* codigo, std::string_view descricao, std::string_view gtin, const char* status,
                 const char* tipo, const char* imagem) -> std::vector<erp_tables::NamedCell> {
    // The GTIN fills both EAN_UNPRO and COD_BARRA.
    return {{"CODITEM", codigo}, {"DESCRICAO", Texto(descricao)}, {"EAN_UNPRO", Texto(gtin)},
            {"COD_BARRA", Texto(gtin)}, {"STATUS_ITM", status}, {"TP_PRODUTO", tipo}, {"IMPIMG_WEB", imagem}};
  };
  ErpTableWriter("ITEM", pasta)
      .Row(item("   12", arroz.descricao, arroz.gtin, "A", "1", "N"))
      .Row(item("   13", oleo.descricao, oleo.gtin, "A", "1", "N"))
      .Row(item("   14", cafe.descricao, cafe.gtin, "A", "1", "N"))
      .Row(item("   15", "PRODUTO IMPORTADO SEM CADASTRO", kGtinDesconhecido, "A", "A", "S"))
      .Row(item("   16", "EMBALAGEM PAPELAO", "SEM GTIN", "A", "5", "N"))
      .Row(item("   20", "ACUCAR REFINADO 1KG", "7896215300010", "I", "1", "N"))
      .Write();
  // Pictures go to the company folder (no parameter row 14/406 with "1").
  ErpTableWriter("SIPARCOD", pasta).Row({{"NO_REG", 1}, {"CHAVE", 1}, {"OPCAO", "S"}}).Write();
}

// Operation 1001 goes to provider row 1 (INTEGRADOR "1"), and 1002 is a copy sent to provider row
// 2. SOPTPAG holds one payment per operation, keyed by COD_REG, with a single instalment equal to
// VLRFRETE. The driver, the carrier and the payment account share the contractor's CPF, RNTRC and
// plate.
void Ciot(const std::string& pasta) {
  std::vector<erp_tables::NamedCell> operacao = {
      {"NO_LAN", 1001},          {"NO_REG", 1001},         {"TIPO_REG", "1"},        {"TIPOVIAG", "1"},
      {"DOCCONTR", "12345678909"}, {"RNTRCCONTR", "012345678"}, {"COD_CONTR", "000001"},
      {"NOMECONTR", "JOSE DA SILVA"}, {"COD_CONTRN", "000010"}, {"DOCCONTA", "33444555000172"},
      {"DOCDEST", "44555666000110"}, {"COD_DEST", "000011"},  {"CODCARGA", "0001"},     {"PESO", 12000.0},
      {"DTINI", DateTime::Encode(2026, 12, 14)},             {"DTFIM", DateTime::Encode(2026, 12, 16)},
      {"DIST", 434.5},           {"ALTODESEMP", "N"},      {"FRETERET", "N"},        {"VLRPED", 120.0},
      {"VLRCOMB", 800.0},        {"VLRFRETE", 5200.0},     {"QTDVIAGENS", 1},        {"CEPORIG", "01001000"},
      {"CEPDEST", "30110000"},   {"CIDORI", "SAO PAULO"},  {"UFORI", "SP"},          {"PAISORI", "BRASIL"},
      {"IBGEORI", "3550308"},    {"CIDDEST", "BELO HORIZONTE"}, {"UFDEST", "MG"},    {"PAISDEST", "BRASIL"},
      {"IBGEDEST", "3106200"},   {"USUARIO", "DEMO"},      {"OPERADOR", "DEMO"},     {"INTEGRADOR", "1"},
      {"COMP_VEIC", "1"},        {"TIPO_CARGA", "CARGA_GERAL"},     {"PLACA", "ABC1D23"},     {"RNTRC", "012345678"},
      {"NO_EIXOS", 3}};
  // Operation 1002 goes to ANTT (provider row 2). Its CIOT number is already
  // known, so no action needs the external number generator.
  std::vector<erp_tables::NamedCell> operacaoAntt = operacao;
  // Copying and then editing keeps the two operations identical except for their keys and
  // provider, so route, values and vehicle stay in step.
  for (auto& celula : operacaoAntt) {
    if (celula.first == "NO_LAN" || celula.first == "NO_REG") celula.second = 1002;
    if (celula.first == "INTEGRADOR") celula.second = "2";
  }
  // Only operation 1002 carries a CIOT number; 1001 has none.
  operacaoAntt.push_back({"COD_CIOT", Texto(kAnttCodCiot)});
  ErpTableWriter("SOPTRANS", pasta).Row(operacao).Row(operacaoAntt).Write();
  ErpTableWriter("SIMOTOR", pasta)
      .Row({{"CODIGO_MOT", "000001"}, {"NOME_MOT", "JOSE DA SILVA"}, {"CPF_MOT", "12345678909"}})
      .Write();
  ErpTableWriter("SOPTPAG", pasta)
      .Row({{"COD_REG", 1001}, {"COD_PGTO", "1"}, {"TPPAGTO", "CONTA_CORRENTE"}, {"IND_PAG", "1"}, {"NUM_PAR", 1},
            {"DT_VENC", DateTime::Encode(2026, 12, 16)}, {"VR_PARC", 5200.0}, {"BANCO", "001"},
            {"AGENCIA", "1234"}, {"CONTA", "56789-0"}, {"CPFCONT", "12345678909"}})
      .Row({{"COD_REG", 1002}, {"COD_PGTO", "1"}, {"TPPAGTO", "CONTA_CORRENTE"}, {"IND_PAG", "1"}, {"NUM_PAR", 1},
            {"DT_VENC", DateTime::Encode(2026, 12, 16)}, {"VR_PARC", 5200.0}, {"BANCO", "001"},
            {"AGENCIA", "1234"}, {"CONTA", "56789-0"}, {"CPFCONT", "12345678909"}})
      .Write();
  // The operation's provider row 1: Ailog in homologation with the demo token.
  ErpTableWriter("CIOTPSP", pasta)
      .Row({{"NO_LAN", 1}, {"TIPO_IPEF", 1}, {"AMBIENTE", "H"}, {"HASH_IPEF", Texto(kAilogToken)}})
      .Row({{"NO_LAN", 2}, {"TIPO_IPEF", 2}, {"AMBIENTE", "H"}})
      .Write();
  ErpTableWriter("SIESTTRA", pasta)
      .Row({{"CODIGO_TRA", "000001"}, {"NOME_TRA", "JOSE DA SILVA"}, {"CGC_TRA", "12345678909"},
            {"RNTRC", "012345678"}, {"PLACA_TRA", "ABC1D23"}})
      .Write();
}

// Both files use CRLF line ends; TABRIX.INI goes in the system root and CONFIGKP.INI in the
// company folder.
void ArquivosIni(const ArvoreErp& arvore, const PkiDemo& pki) {
  // The root INI: compound indexes named after the tables, time log off.
  EscreveTexto(JoinPath(arvore.raiz, "TABRIX.INI"), "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\nLOGTEMPO=N\r\n");
  // The serial is what the operations that pick the certificate from the
  // store (tax classification, ANTT) look for.
  EscreveTexto(JoinPath(arvore.empresa, "CONFIGKP.INI"),
               "[CERTIFICADO]\r\nSerieCertificado=" + pki.serie +
                   "\r\n"
                   "[WebService]\r\nVisualizar=0\r\nSalvarSOAP=0\r\nAjustarAut=0\r\nAguardar=500\r\n"
                   "Tentativas=6\r\nIntervalo=500\r\nTimeOut=300000\r\n"
                   "[Fisc_NFe]\r\nFormasdePagamento=2\r\n"
                   "[NFCe]\r\nCRIPTOGRAFIA=0\r\n"
                   "[CTe]\r\nCRIPTOGRAFIA=0\r\n");
}

// The 27 UF codes, each given a production and a homologation GTIN section that redirects to the
// shared service sections.
constexpr const char* kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The endpoint lists beside the program replace the embedded ones: every
// service at the demo services' addresses.
void ListasDeEnderecos(const ArvoreErp& arvore, const std::string& https, const std::string& http) {
  const std::string& p = arvore.programa;
  std::string gnre;
  // Both GNRE sections get versions 1.00 and 2.00 of the three services, 12 keys in all, every one
  // at the HTTPS base.
  for (const char* secao : {"GNRE_PE_P", "GNRE_PE_H"}) {
    gnre += std::string("[") + secao + "]\r\n";
    for (const char* versao : {"1.00", "2.00"}) {
      gnre += std::string("GnreRecepcao_") + versao + "=" + https + Texto(kCaminhoGnreRecepcao) + "\r\n";
      gnre += std::string("GnreRetRecepcao_") + versao + "=" + https + Texto(kCaminhoGnreResultado) + "\r\n";
      gnre += std::string("GnreConsultaConfigUF_") + versao + "=" + https + Texto(kCaminhoGnreConfigUF) + "\r\n";
    }
    gnre += "\r\n";
  }
  EscreveTexto(JoinPath(p, "FiscGNREServicos.ini"), gnre);

  std::string gtin;
  // Each UF section only names a shared section with Usar=; the address itself sits in the two
  // GTIN_SVRS sections written next.
  for (const char* uf : kUfs)
    for (const char* amb : {"P", "H"})
      gtin += std::string("[GTIN_") + uf + "_" + amb + "]\r\nUsar=GTIN_SVRS_" + amb + "\r\n\r\n";
  for (const char* amb : {"P", "H"})
    gtin += std::string("[GTIN_SVRS_") + amb + "]\r\nGTINConsulta_1.00=" + https + Texto(kCaminhoGtinConsulta) +
            "\r\n\r\n";
  EscreveTexto(JoinPath(p, "FiscGTINServicos.ini"), gtin);

  std::string ane;
  // Each insurer's production and homologation send addresses are the same demo path.
  for (const auto& [secao, caminho] : {std::pair{"ATM", kCaminhoAtm}, std::pair{"ELT", kCaminhoElt},
                                       std::pair{"PortoSeguro", kCaminhoPortoSeguro}})
    ane += std::string("[") + secao + "]\r\nProEnviar=" + https + Texto(caminho) + "\r\nHomEnviar=" + https +
           Texto(caminho) + "\r\n\r\n";
  EscreveTexto(JoinPath(p, "FiscANeServicos.ini"), ane);

  // One key per RestUrl, written under kSecaoUrlsRest; Ailog and ANTT point production and
  // homologation at the same base, and only the product pictures use the plain HTTP base.
  std::string rest = "[" + Texto(kSecaoUrlsRest) + "]\r\n";
  auto chave = [&](const RestUrl& url, const std::string& valor) { rest += Texto(url.key) + "=" + valor + "\r\n"; };
  chave(kUrlAilogProducao, https + Texto(kBaseAilog));
  chave(kUrlAilogHomologacao, https + Texto(kBaseAilog));
  chave(kUrlAnttProducao, https + Texto(kBaseAntt));
  chave(kUrlAnttHomologacao, https + Texto(kBaseAntt));
  chave(kUrlClassTrib, https + Texto(kBaseClassTrib));
  chave(kUrlPortoSeguroPortal, https + Texto(kBasePortoSeguroPortal));
  chave(kUrlImagensProdutos, http + Texto(kBaseImagensProdutos));
  EscreveTexto(JoinPath(p, Texto(kArquivoUrlsRest)), rest);
}

// The error code is shared by both calls, and only the copy's result decides whether to throw.
void CopiaPasta(const std::string& de, const std::string& para) {
  std::error_code erro;
  std::filesystem::create_directories(para, erro);
  std::filesystem::copy(de, para,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        erro);
  if (erro) throw platform::Exception("Não foi possível copiar " + de + " para " + para + ": " + erro.message());
}

// Schema folders on the program's drive, as the fiscal components expect them.
void Schemas(const ArvoreErp& arvore, std::string origem) {
  // An empty origin falls back to the source tree's data/schemas. Each family is copied only if
  // its folder exists, so <origem>/gnre becomes <drive>/KP/Schemas/GNRe, and a missing family is
  // skipped without error.
  if (origem.empty()) origem = JoinPath(QUENLO_SOURCE_DIR, "data/schemas");
  for (const auto& [familia, pasta] : {std::pair{"gnre", "GNRe"}, std::pair{"gtin", "GTIN"}}) {
    const std::string de = JoinPath(origem, familia);
    if (platform::DirectoryExists(de)) CopiaPasta(de, JoinPath(arvore.drive, std::string("KP/Schemas/") + pasta));
  }
}

}  // namespace

// Counts months from year zero and adds 2 to the zero-based month, which gives day 10 of the month
// after next. For 2026-12-12: 2026*12 + 11 + 2 = 24325, 24325/12 = 2027 and 24325%12 + 1 = 2, so
// the result is 2027-02-10.
DateTime VencimentoEmOutroMes(DateTime hoje) {
  const platform::DateParts d = hoje.Parts();
  const int meses = d.year * 12 + (d.month - 1) + 2;
  return DateTime::Encode(meses / 12, meses % 12 + 1, 10);
}

// Computes paths only and creates nothing; pki holds just the PKI's paths until CriaArvoreErpDemo
// replaces it with a generated PKI.
ArvoreErp LayoutArvoreDemo(const std::string& pasta, const std::string& nomeRaiz) {
  ArvoreErp a;
  a.drive = pasta;
  a.raiz = JoinPath(pasta, nomeRaiz);
  a.empresa = JoinPath(a.raiz, "FIRMA01");
  a.programa = JoinPath(pasta, "programa");
  a.certstore = JoinPath(pasta, "certstore");
  a.pki = CaminhosPkiDemo(JoinPath(pasta, "pki"));
  // The path the DADOSSIS CER_DIR rule gives: <root>/certificados/<CER_DIR>.pfx.
  a.pfxEmpresa = JoinPath(a.raiz, std::string("certificados/") + kNomeCertificado + ".pfx");
  return a;
}

// Generates the certificate authority and company certificate under <pasta>/pki for the demo
// company's name and CNPJ.
PkiDemo CriaPkiArvoreDemo(const std::string& pasta) {
  return CriaPkiDemo(JoinPath(pasta, "pki"), kRazaoSocial, kCnpj);
}

// The PKI is generated before the certificate copies and the INI step, which need its files and
// serial. A company or program folder that cannot be created throws, endpoint lists are written
// only when baseHttps is non-empty, and every table lands in the company folder.
ArvoreErp CriaArvoreErpDemo(const OpcoesArvoreDemo& opcoes) {
  ArvoreErp arvore = LayoutArvoreDemo(opcoes.pasta, opcoes.nomeRaiz);
  arvore.pki = CriaPkiArvoreDemo(opcoes.pasta);
  for (const std::string& pasta : {arvore.empresa, arvore.programa})
    if (!platform::ForceDirectories(pasta)) throw platform::Exception("Não foi possível criar " + pasta);

  // The certificate as an installation places it: the PFX where DADOSSIS
  // names it, a copy in the user's store, the authority trusted by the program.
  CopiaArquivo(arvore.pki.pfxEmpresa, arvore.pfxEmpresa);
  CopiaArquivo(arvore.pki.pfxEmpresaLoja, JoinPath(arvore.certstore, "CurrentUser/My/empresa-demo.pfx"));
  CopiaArquivo(arvore.pki.ca, JoinPath(arvore.programa, "ca/quenlo-demo-ca.pem"));

  ArquivosIni(arvore, arvore.pki);
  // baseHttp is used only for the product-picture URL.
  if (!opcoes.baseHttps.empty()) ListasDeEnderecos(arvore, opcoes.baseHttps, opcoes.baseHttp);
  Schemas(arvore, opcoes.pastaSchemas);

  const std::string& pasta = arvore.empresa;
  Dadossis(pasta);
  Dados2(pasta, opcoes.seguradora);
  Documentos(pasta);
  Clientes(pasta);
  Lfgnre(pasta);
  Produtos(pasta);
  Ciot(pasta);
  return arvore;
}

// Splits a full root path into its parent folder and root name, so "/tmp/demo/SIS" gives pasta
// "/tmp/demo", nomeRaiz "SIS" and a company folder of "/tmp/demo/SIS/FIRMA01"; every other option
// keeps its default.
ArvoreErp CriaArvoreErpDemo(const std::string& raiz) {
  OpcoesArvoreDemo opcoes;
  opcoes.pasta = platform::ExtractFileDir(raiz);
  opcoes.nomeRaiz = platform::ExtractFileName(raiz);
  return CriaArvoreErpDemo(opcoes);
}

// Only DADOS2 is written again; the rest of the tree is left as it is.
void TrocaSeguradoraDemo(const ArvoreErp& arvore, SeguradoraDemo seguradora) { Dados2(arvore.empresa, seguradora); }

// The drive, program folder and certificate store that the program reads from the environment to
// find this tree.
std::vector<std::pair<std::string, std::string>> VariaveisAmbiente(const ArvoreErp& arvore) {
  return {{"QUENLO_DRIVE", arvore.drive},
          {"QUENLO_PROGRAM_DIR", arvore.programa},
          {"QUENLO_CERTSTORE", arvore.certstore}};
}

}  // namespace quenlo::demo
