#include "tests/support/pdf_words.h"

#include <cstdio>
#include <regex>
#include <stdexcept>


namespace quenlo::testing {
namespace {

std::string Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
  return out;
}

}  // namespace

std::vector<PdfWord> ReadPdfWords(const std::string& pdfFile) {
  const std::string html = Output("pdftotext -bbox '" + pdfFile + "' -");
  static const std::regex kTag(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTag);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (!m[1].matched) {
      ++page;
      continue;
    }
    std::string text = m[5];
    for (const auto& [entity, plain] :
         {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
          {"&quot;", "\""}, {"&apos;", "'"}}) {
      for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
        text.replace(at, entity.size(), plain);
    }
    words.push_back(PdfWord{page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                            std::stod(m[4]), text});
  }
  return words;
}

const PdfWord* FindWord(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

}  // namespace quenlo::testing
