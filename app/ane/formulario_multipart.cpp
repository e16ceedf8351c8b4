/*
 * Builds a multipart/form-data body in memory. Fields and whole file contents are stored as parts
 * when they are added. After each addition the boundary is drawn again until no part contains it.
 * Corpo() then writes the parts out in the order they were added. ContentType() and Corpo() must
 * be taken after the last addition, because any addition can change the boundary.
 */
#include "app/ane/formulario_multipart.h"

#include <fstream>
#include <iterator>
#include <random>

#include "platform/error.h"
#include "platform/path/path.h"

namespace quenlo {

namespace {

std::string NovoBoundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device aleatorio;
  std::string texto = "----------QuenloForm";
  // The boundary is 24 random hex digits after a fixed prefix, with one random_device draw per
  // digit.
  for (int i = 0; i < 24; ++i) texto += kHex[aleatorio() % 16];
  return texto;
}

// Quotes and line breaks can't end a header parameter early.
std::string ParametroSeguro(const std::string& texto) {
  std::string saida;
  for (char c : texto) saida += (c == '"' || c == '\r' || c == '\n') ? '_' : c;
  return saida;
}

}  // namespace

TFormularioMultipart::TFormularioMultipart() : boundary_(NovoBoundary()) {}

void TFormularioMultipart::AddFormField(const std::string& nome, const std::string& valor) {
  partes_.push_back({nome, {}, valor});
  GaranteBoundaryUnico();
}

void TFormularioMultipart::AddFile(const std::string& nome, const std::string& caminho) {
  const std::string nativo = platform::ResolveCase(platform::ToNativePath(caminho));
  std::ifstream arquivo(nativo, std::ios::binary);
  // An empty path, or a file that can't be opened, raises before anything is added, so the form
  // stays unchanged.
  if (caminho.empty() || !arquivo) throw platform::Exception("Arquivo não encontrado: " + nativo);
  std::string conteudo{std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>()};
  partes_.push_back({nome, platform::ExtractFileName(nativo), std::move(conteudo)});
  GaranteBoundaryUnico();
}

void TFormularioMultipart::GaranteBoundaryUnico() {
  const auto colide = [this] {
    for (const Parte& parte : partes_)
      if (parte.conteudo.find(boundary_) != std::string::npos) return true;
    return false;
  };
  while (colide()) boundary_ = NovoBoundary();
}

std::string TFormularioMultipart::ContentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::string TFormularioMultipart::Corpo() const {
  std::string corpo;
  for (const Parte& parte : partes_) {
    corpo += "--" + boundary_ + "\r\n";
    corpo += "Content-Disposition: form-data; name=\"" + ParametroSeguro(parte.nome) + "\"";
    // A file part is declared text/xml whatever its content; a text field is declared as UTF-8
    // plain text.
    if (!parte.nomeArquivo.empty()) {
      corpo += "; filename=\"" + ParametroSeguro(parte.nomeArquivo) + "\"\r\n";
      corpo += "Content-Type: text/xml\r\n";
    } else {
      corpo += "\r\nContent-Type: text/plain; charset=utf-8\r\n";
    }
    corpo += "\r\n" + parte.conteudo + "\r\n";
  }
  // The closing delimiter adds "--" after the boundary; an empty form consists of this line alone.
  corpo += "--" + boundary_ + "--\r\n";
  return corpo;
}

}  // namespace quenlo
