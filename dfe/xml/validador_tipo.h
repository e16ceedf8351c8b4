#pragma once
// The kinds of document a validator checks. The order is the component's
// published order; keep every value in its place.

namespace quenlo {

enum TFiscValTipoDocto {
  docCPF,
  docCNPJ,
  docUF,
  docInscEst,
  docNumCheque,
  docPIS,
  docCEP,
  docCartaoCredito,
  docSuframa,
  docGTIN,
  docRenavam,
  docEmail,
  docCNH,
  docPrefixoGTIN,
  docCAEPF,
  docPlacaMercosul,
  docCNS
};

static_assert(docCNS == 16);

}  // namespace quenlo
