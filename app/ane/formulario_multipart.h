#pragma once
// A multipart/form-data body: text fields and file fields in the order they
// were added. The form picks its own boundary, one that occurs in none of
// its parts, and gives the matching content type.
#include <string>
#include <vector>

namespace quenlo {

class TFormularioMultipart {
 public:
  TFormularioMultipart();

  void AddFormField(const std::string& nome, const std::string& valor);
  // Reads the file now; raises platform::Exception when it can't be read.
  void AddFile(const std::string& nome, const std::string& caminho);

  // "multipart/form-data; boundary=..." for the body Corpo() builds.
  std::string ContentType() const;
  std::string Corpo() const;
  const std::string& Boundary() const { return boundary_; }

 private:
  struct Parte {
    std::string nome;
    std::string nomeArquivo;  // empty for a text field
    std::string conteudo;
  };
  void GaranteBoundaryUnico();

  std::vector<Parte> partes_;
  std::string boundary_;
};

}  // namespace quenlo
