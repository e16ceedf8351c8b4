/*
 * Runs pdftotext with -bbox and scans its output with one regex that matches either a page opening
 * or a word with its four coordinates. Each page opening raises a counter, so words on the first
 * page get page 1. Word text has five XML entities turned back into characters. FindWord scans
 * linearly for an exact match.
 */
#include "tests/support/pdf_words.h"

#include "tests/support/command_output.h"

#include <regex>


namespace quenlo::testing {

std::vector<PdfWord> ReadPdfWords(const std::string& pdfFile) {
  // The file name goes to the shell inside single quotes, and "-" sends the result to standard
  // output.
  const std::string html = CommandOutput("pdftotext -bbox '" + pdfFile + "' -");
  static const std::regex kTag(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  int page = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTag);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // The page alternative has no capture groups, so an unmatched first group marks a page opening
    // rather than a word.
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
