#pragma once
// The demo services' data: what they know, what they accept and what they
// issue. The demo ERP tree is written from these constants so that a demo run
// and its end-to-end tests can expect exact answers. Every answer depends only
// on the request (the same request always gets the same answer).
#include <array>
#include <string>
#include <string_view>

namespace quenlo::demo {

// ---- GTIN consult and product pictures -------------------------------------

struct ProdutoDemo {
  std::string_view gtin;       // GTIN-13, valid check digit
  std::string_view descricao;  // xProd of the consult
  std::string_view ncm;        // NCM (8 digits)
  std::string_view cest;       // CEST (7 digits)
  bool temFoto;                // the picture service has a PNG for it
};

// Known to the GTIN consult (status 9490 with description, NCM and CEST).
inline constexpr std::array<ProdutoDemo, 3> kProdutosDemo{{
    {"7891000000014", "ARROZ BRANCO TIPO 1 PACOTE 5KG", "10063021", "1703000", true},
    {"7891000000021", "OLEO DE SOJA REFINADO 900ML", "15079011", "1701900", true},
    {"7891000000038", "CAFE TORRADO E MOIDO 500G", "09012100", "1709600", false},
}};

// Valid check digit, unknown to the consult (status 9494) and to the pictures.
inline constexpr std::string_view kGtinDesconhecido = "7891000000090";

// GTINs the picture service answers with a PNG, and a known one it has no
// picture for (answered 404 with an HTML page, as the real service does).
inline constexpr std::array<std::string_view, 2> kGtinsComFoto{"7891000000014", "7891000000021"};
inline constexpr std::string_view kGtinSemFoto = "7891000000038";

// ---- GNRE -----------------------------------------------------------------

// A guide whose principal amount (layout 2.00 `valor tipo="11"`) is this value
// is rejected in the batch result (situation 1, invalidated by the portal,
// with a rejection reason), so the rejection paths can be shown; every other
// guide is processed.
inline constexpr std::string_view kGnreValorRejeitado = "666.66";
// The rejection reason given to such a guide.
inline constexpr std::string_view kGnreCodigoRejeicao = "211";
inline constexpr std::string_view kGnreMotivoRejeicao = "Valor da guia recusado pelo ambiente de demonstracao";
// A batch holding such a guide is answered "processed with pending issues".
inline constexpr int kGnreCodigoLoteProcessado = 402;
inline constexpr int kGnreCodigoLoteComPendencia = 403;

// The receipt of a batch is ten digits computed from the batch's guides (the
// same batch always gets the same receipt), received at this fixed moment and
// estimated to take this long. Its result is ready at once.
inline constexpr std::string_view kGnreDataHoraRecibo = "2025-06-02 10:00:00";
inline constexpr int kGnreTempoEstimadoProcMs = 500;
// Each processed guide k (1, 2, ...) of a batch gets the control number
// receipt + k in four digits + "00" (16 digits); its bar code (44 digits,
// FEBRABAN collection layout with the amount, the payment deadline and the
// control number) and the digitable line (48 digits) follow from it; the
// payment deadline is the guide's due date, or this date when it has none.
inline constexpr std::string_view kGnreDataLimitePadrao = "2025-12-31";
// The QR payload of a processed guide: this prefix + control number + "|" +
// amount (as in valorGNRE) + "|" + payment deadline.
inline constexpr std::string_view kGnrePrefixoQrCode = "GNRE-DEMO|";

// ---- Endorsement ----------------------------------------------------------

// ATM accepts only these (the "usuario", "senha" and "codatm" of the request).
inline constexpr std::string_view kAtmUsuario = "demo";
inline constexpr std::string_view kAtmSenha = "demo123";
inline constexpr std::string_view kAtmCodigo = "00000001";

// The protocol of an endorsed document, with ATM, ELT and the Porto Seguro
// portal alike, is the last 40 digits of its access key (ATM also gives it as
// the endorsement number of its one insurance item).
inline constexpr std::size_t kTamanhoProtocoloAverbacao = 40;
inline std::string ProtocoloAverbacao(std::string_view chave) {
  return std::string(chave.size() > kTamanhoProtocoloAverbacao
                         ? chave.substr(chave.size() - kTamanhoProtocoloAverbacao)
                         : chave);
}
// The moment every endorsement is given.
inline constexpr std::string_view kDataHoraAverbacao = "2025-06-02T10:00:00";

// ELT authenticates nobody: any CT-e upload with a CNPJ in the header is
// endorsed.

// Porto Seguro portal login ("user" / "pass" fields).
inline constexpr std::string_view kPortoSeguroUsuario = "demo.porto";
inline constexpr std::string_view kPortoSeguroSenha = "porto123";
// The session cookie the portal sets at login (name and value).
inline constexpr std::string_view kPortoSeguroCookieNome = "portal[ses]";
inline constexpr std::string_view kPortoSeguroCookieValor = "DEMOSESSAO0001";

// ---- CIOT -----------------------------------------------------------------

// Ailog: the "chaveAcesso" header it accepts; any other answers 401.
inline constexpr std::string_view kAilogToken = "DEMO-AILOG-TOKEN-0001";
// What an accepted Ailog emission issues.
inline constexpr std::string_view kAilogCiot = "123456789012";
inline constexpr std::string_view kAilogProtocolo = "AILOG000000000001";
// Protocols of an accepted Ailog close and cancel.
inline constexpr std::string_view kAilogProtocoloEncerramento = "AILOG000000000002";
inline constexpr std::string_view kAilogProtocoloCancelamento = "AILOG000000000003";

// ANTT: the declaration keeps the operation id the program sends (its
// generator makes it) and issues this protocol; close and cancel issue the
// other two. Accepted answers carry "Codigo" "110".
inline constexpr std::string_view kAnttProtocolo = "ANTT0000000000000001";
inline constexpr std::string_view kAnttProtocoloEncerramento = "ANTT0000000000000002";
inline constexpr std::string_view kAnttProtocoloCancelamento = "ANTT0000000000000003";

}  // namespace quenlo::demo
