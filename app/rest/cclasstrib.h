#pragma once
// Operation 8: the tax-classification table (cClassTrib) from the tax
// authority's REST service, which answers only a client that presents the
// company's certificate. The table is saved as JSON in the company folder.
#include <string>
#include <string_view>

namespace quenlo {

// The service's path below its base address.
inline constexpr std::string_view kCaminhoClassTrib = "/api/v1/consultas/classTrib";
// The file the table is saved to, in the company folder.
inline constexpr std::string_view kArquivoRetornoClassTrib = "retCClastrib.json";

// The table as the service returns it (JSON text), fetched with the
// certificate whose serial is `SerialCert` (blanks, colons and hyphens
// ignored). `enderecoBase` empty: the program's configured address.
// Failures go through as platform::Exception ("Erro HTTP 401: Unauthorized",
// or the transport's message).
std::string BaixaClassTrib(std::string_view SerialCert, const std::string& enderecoBase = {});

// [CERTIFICADO] SerieCertificado of the company's ConfigKP.ini (empty when
// the file or the key is missing). `pastaEmpresa` as the ERP writes it.
std::string SerieCertificadoClassTrib(std::string_view pastaEmpresa);

// Writes `texto` to the company folder's retCClastrib.json as UTF-8 with a
// byte-order mark, replacing the file. Returns the file's path;
// platform::Exception, with the old file kept as it was, when `texto` is not
// complete JSON or the file can't be written.
std::string GravaRetornoClassTrib(std::string_view pastaEmpresa, const std::string& texto);

}  // namespace quenlo
