/*
 * Keeps a list of guides, each owning its guide data plus an XML writer and reader bound to that
 * data, and drives them through generation, signing, schema validation, signature checks, saving
 * and printing. XML goes from GerarXML, which stores the writer output and alerts, to Assinar,
 * which also stores it as the signed text. XMLAssinado runs Assinar on first use, and Validar and
 * VerificarAssinatura start from it. TGuias loads guides from INI, XML text, files or streams,
 * runs each step over every guide in list order, and hands printing to the owner, which must also
 * be a TDonoGuias.
 */
#include "services/gnre/guias.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "dfe/fisc_dfe.h"
#include "dfe/ssl/dfe_util.h"
#include "dfe/xml_utf8.h"
#include "platform/clock/clock.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "services/gnre/dono_guias.h"
#include "services/gnre/gnre_exception.h"
#include "platform/text/utf8.h"

namespace quenlo {

namespace {

// Namespace of the batch wrapper that ComoLote puts around a single guide before schema
// validation.
constexpr const char* kNameSpaceLote = "http://www.gnre.pe.gov.br";

std::string JuntarLinhas(const std::vector<std::string>& linhas) {
  std::string texto;
  for (const std::string& linha : linhas) {
    // CRLF goes only between lines, so one alert gives no trailing break and no alerts give an
    // empty string.
    if (!texto.empty()) texto += "\r\n";
    texto += linha;
  }
  return texto;
}

// An empty folder stays empty rather than being given a slash.
std::string ComBarraFinal(const std::string& pasta) {
  return pasta.empty() ? pasta : platform::IncludeTrailingSlash(pasta);
}

// A single guide is checked as the batch it travels in: the batch schema
// declares no TDadosGNRE of its own.
std::string ComoLote(const std::string& guias, TVersaoGNRE versao) {
  // Text that already contains a batch is passed on unchanged.
  if (guias.find("<TLote_GNRE") != std::string::npos) return guias;
  const std::string corpo = RemoverDeclaracaoXml(guias);
  // The version attribute is written only for layout 2.00; for 1.00 the batch carries only the
  // namespace.
  return std::string("<TLote_GNRE ") + (versao == ve200 ? "versao=\"2.00\" " : "") + "xmlns=\"" +
         kNameSpaceLote + "\"><guias>" + corpo + "</guias></TLote_GNRE>";
}

}  // namespace

// ---------------------------------------------------------------- Guia

Guia::Guia(TGuias* Collection2)
    : FGuias(Collection2),
      FGNRE(std::make_unique<TGNRE>()),
      FGNREW(std::make_unique<TGNREW>(FGNRE.get())),
      FGNRER(std::make_unique<TGNRER>(FGNRE.get())) {}

// The writer and the reader hold raw pointers to the guide data, so they are destroyed before it.
Guia::~Guia() {
  FGNREW.reset();
  FGNRER.reset();
  FGNRE.reset();
}

TFiscDFe& Guia::Componente() const { return FGuias->FiscGNRE(); }
TConfiguracoesGNRE& Guia::Configuracoes() const { return FGuias->Configuracoes(); }

std::string Guia::NumID() const { return platform::OnlyDigits(FGNRE->c42_identificadorGuia); }

// The signed copy is kept only when the new text already counts as signed; otherwise it is cleared
// so that XMLAssinado runs Assinar again.
void Guia::SetXMLOriginal(const std::string& valor) {
  FXMLOriginal = valor;
  if (XmlAssinado(FXMLOriginal))
    FXMLAssinado = FXMLOriginal;
  else
    FXMLAssinado.clear();
}

// An empty signed text runs Assinar, which regenerates the XML from the guide data.
const std::string& Guia::XMLAssinado() {
  if (FXMLAssinado.empty()) Assinar();
  return FXMLAssinado;
}

// Copies the formatting options and the layout version from the configuration into the writer on
// each call, so a configuration change takes effect the next time.
std::string Guia::GerarXML() {
  const TConfiguracoesGNRE& conf = Configuracoes();
  TGerador& gerador = FGNREW->Gerador();
  gerador.Opcoes().FormatoAlerta = conf.Geral().FormatoAlerta();
  gerador.Opcoes().RetirarAcentos = conf.Geral().RetirarAcentos();
  gerador.Opcoes().RetirarEspacos = conf.Geral().RetirarEspacos();
  gerador.Opcoes().IdentarXML = conf.Geral().IdentarXML();
  FGNREW->SetVersao(conf.Geral().VersaoDF());

  // The writer's result is not used here; its alerts reach callers through FAlertas and the
  // validation message.
  FGNREW->GerarXml();
  SetXMLOriginal(gerador.ArquivoFormatoXML);
  FAlertas = JuntarLinhas(gerador.ListaDeAlertas);

  // Uses the name set by a load or by GravarXML when there is one; otherwise it computes the name,
  // which throws when the identifier has no digits.
  if (conf.Arquivos().Salvar()) {
    const std::string nome = FNomeArq.empty() ? CalcularNomeArquivoCompleto() : FNomeArq;
    GravarEm(nome, FXMLOriginal);
  }
  return FXMLOriginal;
}

void Guia::Assinar() {
  // The certificate is checked against the issuer's id before any XML is generated.
  Componente().SSL().ValidarCNPJCertificado(FGNRE->c03_idContribuinteEmitente);
  // GerarXML may already have saved the unconverted text; the save below writes the UTF-8 text
  // under the same name.
  const std::string xml = ConverterParaXmlUtf8(GerarXML());
  FXMLAssinado = xml;
  FXMLOriginal = xml;

  const TArquivosConfGNRE& arquivos = Configuracoes().Arquivos();
  // When SalvarApenasGNREProcessadas is set, this second save is skipped.
  if (arquivos.Salvar() && !arquivos.SalvarApenasGNREProcessadas()) {
    const std::string nome = FNomeArq.empty() ? CalcularNomeArquivoCompleto() : FNomeArq;
    GravarEm(nome, FXMLAssinado);
  }
}

void Guia::Validar() {
  std::string xml = XMLAssinado();
  // When the GNRE element is present, only it is validated; fim + 7 keeps the seven characters of
  // "</GNRE>", and with no closing tag everything from the start tag on is kept.
  const std::size_t inicio = xml.find("<GNRE xmlns");
  if (inicio != std::string::npos) {
    const std::size_t fim = xml.find("</GNRE>", inicio);
    xml = fim == std::string::npos ? xml.substr(inicio)
                                   : xml.substr(inicio, fim + 7 - inicio);
  }

  const TVersaoGNRE versao = Configuracoes().Geral().VersaoDF();
  const std::string arqSchema =
      FGuias->Dono().GerarNomeArqSchema(LayGNRERecepcao, VersaoGNREToDbl(versao));

  std::string erro;
  if (Componente().SSL().Validar(ComoLote(xml, versao), arqSchema, erro)) return;

  // The message names the guide by c02_receita and appends the writer's alerts; the schema's own
  // error goes only into the complete form, which is the one thrown when ExibirErroSchema is set.
  FErroValidacao = "Falha na validação dos dados da nota: " +
                   std::to_string(FGNRE->c02_receita) + "\r\n" + FAlertas;
  FErroValidacaoCompleto = FErroValidacao + "\r\n" + erro;
  throw EFiscGNREException(Configuracoes().Geral().ExibirErroSchema() ? FErroValidacaoCompleto
                                                                      : FErroValidacao);
}

bool Guia::VerificarAssinatura() {
  const std::string xml = XMLAssinado();
  std::string erro;
  const bool ok = Componente().SSL().VerificarAssinatura(xml, erro, "infGNRE");
  if (!ok)
    FErroValidacao = "Falha na validação da assinatura da nota: " +
                     std::to_string(FGNRE->c02_receita) + "\r\n" + erro;
  return ok;
}

bool Guia::GravarEm(const std::string& caminho, const std::string& xml) {
  // The component saves a file name into a folder; the guide's path is
  // handed over in those two parts.
  const std::string nativo = platform::ToNativePath(caminho);
  return Componente().Gravar(platform::ExtractFileName(nativo), xml, platform::ExtractFileDir(nativo));
}

// The text is stored as the original before parsing, so it stays in XMLOriginal even when the
// parse fails; the reader uses the configured layout version.
bool Guia::LerXML(const std::string& AXML) {
  SetXMLOriginal(AXML);
  FGNRER->Leitor().Arquivo = AXML;
  FGNRER->SetVersao(Configuracoes().Geral().VersaoDF());
  return FGNRER->LerXml();
}

std::string Guia::CalcularNomeArquivo() const {
  const std::string id = NumID();
  // NumID keeps only the digits of the identifier, e.g. "AB-12.3" gives "123-gnre.xml"; with no
  // digits no name can be made.
  if (id.empty()) throw EFiscGNREException("ID Inválido. Impossível Salvar XML");
  return id + "-gnre.xml";
}

std::string Guia::CalcularPathArquivo() const {
  TArquivosConfGNRE& arquivos = Configuracoes().Arquivos();
  // With EmissaoPathGNRE the folder follows the due date; otherwise it follows the current date.
  const platform::DateTime data =
      arquivos.EmissaoPathGNRE() ? FGNRE->c14_dataVencimento : platform::DefaultClock().Now();
  return ComBarraFinal(arquivos.GetPathGNRE(data, FGNRE->c03_idContribuinteEmitente,
                                            FGNRE->c17_inscricaoEstadualEmitente));
}

std::string Guia::CalcularNomeArquivoCompleto(std::string NomeArquivo,
                                              std::string PathArquivo) const {
  // An empty name or folder is computed; a folder that is given passes through ComBarraFinal
  // before the name is appended.
  if (NomeArquivo.empty()) NomeArquivo = CalcularNomeArquivo();
  PathArquivo = PathArquivo.empty() ? CalcularPathArquivo() : ComBarraFinal(PathArquivo);
  return PathArquivo + NomeArquivo;
}

bool Guia::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
  // XML is generated first when there is none; FNomeArq keeps the chosen path, so later saves from
  // GerarXML and Assinar use it.
  if (FXMLOriginal.empty()) GerarXML();
  FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return GravarEm(FNomeArq, FXMLOriginal);
}

bool Guia::GravarStream(std::string& AStream) {
  if (FXMLOriginal.empty()) GerarXML();
  // The text is converted from UTF-8 to Windows-1252, the encoding LoadFromStream reads back.
  AStream = platform::Utf8ToCp1252(FXMLOriginal);
  return true;
}

void Guia::EnviarEmail(const std::string& /*sPara*/, const std::string& /*sAssunto*/,
                       const std::vector<std::string>& /*sMensagem*/, bool /*EnviaPDF*/,
                       const std::vector<std::string>& /*sCC*/,
                       const std::vector<std::string>& /*Anexos*/) {
  // The program links no mail component to the GNRE component, so a guide
  // is never mailed; the check comes first so that nothing is generated,
  // saved or printed for a mail that can't be sent.
  throw EFiscGNREException("Componente FiscMail não associado");
}

void Guia::Imprimir() {
  TDonoGuias& dono = FGuias->Dono();
  // The guide itself is not passed to the owner's print call.
  if (!dono.TemGuiaImpressora()) throw EFiscGNREException("Componente FGNREGuia não associado.");
  dono.ImprimirGuia();
}

void Guia::ImprimirPDF() {
  TDonoGuias& dono = FGuias->Dono();
  if (!dono.TemGuiaImpressora()) throw EFiscGNREException("Componente FGNREGuia não associado.");
  dono.ImprimirGuiaPDF();
}

// ---------------------------------------------------------------- TGuias

TGuias::TGuias(TFiscDFe* AOwner)
    : FFiscGNRE(AOwner), FDono(dynamic_cast<TDonoGuias*>(AOwner)) {
  // The owner must be a TFiscDFe, a TDonoGuias and the holder of a GNRE configuration all at once;
  // checking here lets Configuracoes use static_cast.
  if (!FFiscGNRE || !FDono ||
      !dynamic_cast<TConfiguracoesGNRE*>(&FFiscGNRE->Configuracoes()))
    throw EFiscGNREException("AOwner deve ser do tipo TFiscGNRE");
}

TGuias::~TGuias() = default;

TConfiguracoesGNRE& TGuias::Configuracoes() const {
  return static_cast<TConfiguracoesGNRE&>(FFiscGNRE->Configuracoes());
}

Guia* TGuias::Add() {
  FItems.push_back(std::make_unique<Guia>(this));
  return FItems.back().get();
}

Guia* TGuias::Insert(std::size_t Index) {
  // Index may equal the count, which appends.
  if (Index > FItems.size())
    throw platform::Exception("Índice da lista fora dos limites (" + std::to_string(Index) + ")");
  auto it = FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(Index),
                          std::make_unique<Guia>(this));
  return it->get();
}

Guia* TGuias::GetItem(std::size_t Index) const {
  if (Index >= FItems.size())
    throw platform::Exception("Índice da lista fora dos limites (" + std::to_string(Index) + ")");
  return FItems[Index].get();
}

void TGuias::GerarGNRE() {
  for (auto& guia : FItems) guia->GerarXML();
}

void TGuias::Assinar() {
  for (auto& guia : FItems) guia->Assinar();
}

void TGuias::Validar() {
  for (auto& guia : FItems) guia->Validar();
}

// Checks every guide even after a failure and adds each failing message as its own CRLF-ended
// line.
bool TGuias::VerificarAssinatura(std::string& Erros) {
  Erros.clear();
  bool ok = true;
  for (auto& guia : FItems) {
    if (!guia->VerificarAssinatura()) {
      Erros += guia->ErroValidacao() + "\r\n";
      ok = false;
    }
  }
  return ok;
}

bool TGuias::ValidarRegrasdeNegocios(std::string& Erros) {
  Erros.clear();
  bool ok = true;
  for (auto& guia : FItems) {
    if (!guia->ValidarRegrasdeNegocios()) {
      Erros += guia->ErroRegrasdeNegocios() + "\r\n";
      ok = false;
    }
  }
  return ok;
}

void TGuias::Imprimir() {
  if (!FDono->TemGuiaImpressora()) throw EFiscGNREException("Componente FGNREGuia não associado.");
  FDono->ImprimirGuia();
}

void TGuias::ImprimirPDF() {
  if (!FDono->TemGuiaImpressora()) throw EFiscGNREException("Componente FGNREGuia não associado.");
  FDono->ImprimirGuiaPDF();
}

std::string TGuias::GerarIni() const {
  // Only the first guide is written; an empty list gives empty text.
  return FItems.empty() ? std::string() : FItems.front()->GerarGNReIni();
}

bool TGuias::LoadFromIni(const std::string& AIniString) {
  // The guide is added before reading, so one whose read throws stays in the list; otherwise the
  // result is always true.
  Add()->LerArqIni(AIniString);
  return !FItems.empty();
}

bool TGuias::LoadFromString(const std::string& AXMLString, bool AGerarGNRE) {
  std::string texto = AXMLString;
  // The loop runs while "</guias>" remains, so text without it adds no guide, and the result is
  // then false if the list was empty.
  while (texto.find("</guias>") != std::string::npos) {
    // Each piece ends with its closing tag: a piece that stopped before
    // "</guias>" would leave it in the text and the loop would never end.
    std::size_t fim = texto.find("</GNREProc>");
    if (fim != std::string::npos)
      fim += std::string_view("</GNREProc>").size();
    else
      fim = texto.find("</guias>") + std::string_view("</guias>").size();
    const std::string parte = texto.substr(0, fim);
    texto = platform::Trim(std::string_view(texto).substr(fim));

    Guia* guia = Add();
    guia->LerXML(parte);
    // With AGerarGNRE the guide's XML is rebuilt from the parsed data and replaces the text just
    // loaded.
    if (AGerarGNRE) guia->GerarXML();
  }
  return !FItems.empty();
}

bool TGuias::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarGNRE) {
  std::ifstream in(platform::ResolveCase(CaminhoArquivo), std::ios::binary);
  if (!in) throw platform::Exception("Arquivo: " + CaminhoArquivo + " não encontrado.");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guide files are UTF-8; older ones in the system code page still load.
  const std::string texto = platform::Utf8OrCp1252ToUtf8(bytes);

  // Only the guides added by this load get the file path as their save name.
  const std::size_t antes = FItems.size();
  if (!LoadFromString(texto, AGerarGNRE)) return false;
  for (std::size_t i = antes; i < FItems.size(); ++i) FItems[i]->SetNomeArq(CaminhoArquivo);
  return true;
}

bool TGuias::LoadFromStream(std::istream& AStream, bool AGerarGNRE) {
  // Error flags are cleared and the stream is rewound, so the whole stream is read whatever was
  // read from it before.
  AStream.clear();
  AStream.seekg(0);
  const std::string bytes((std::istreambuf_iterator<char>(AStream)),
                          std::istreambuf_iterator<char>());
  return LoadFromString(platform::Cp1252ToUtf8(bytes), AGerarGNRE);
}

bool TGuias::GravarXML(const std::string& PathNomeArquivo) {
  const std::string caminho = platform::ToNativePath(PathNomeArquivo);
  // Splits at the last '/' and gives every guide the same name and folder; a path without '/'
  // gives a bare name and an empty folder, so each guide computes its own folder.
  const std::size_t barra = caminho.rfind('/');
  const std::string nome = barra == std::string::npos ? caminho : caminho.substr(barra + 1);
  const std::string pasta = barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
  for (auto& guia : FItems)
    if (!guia->GravarXML(nome, pasta)) return false;
  return true;
}

}  // namespace quenlo
