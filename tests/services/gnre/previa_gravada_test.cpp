// The guide print of a recorded run (nobody at the screen): the preview the
// printer opens is saved as a PDF file, one per guide, whose path the run
// prints, instead of a window that waits for a person.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dfe/criar.h"
#include "platform/ui/recording_ui.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_rl.h"
#include "services/gnre/guias_retorno.h"
#include "tests/services/gnre/guia_retorno_exemplo.h"
#include "tests/support/gui_application.h"
#include "tests/support/pdf_words.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FindWord;
using testing::ReadPdfWords;

TEST(PreviaGravadaTest, EachGuidePreviewIsSavedAsAPdfShowingTheGuide) {
  testing::GuiApplication();
  testing::TempDir previas;
  const testing::ScopedEnv pasta("QUENLO_UI_PREVIEW_DIR", previas.Path());
  platform::RecordingUi ui;
  platform::SetCurrentUi(&ui);

  // As the main window holds them: preview on, print dialog on.
  std::unique_ptr<TFiscGNRE> gnre = Criar<TFiscGNRE>();
  TFiscGNREGuiaRL impressora;
  impressora.SetFiscGNRE(gnre.get());
  for (const char* razao : {"PRIMEIRA", "SEGUNDA"}) {
    TGuiaRetorno& item = gnre->GuiasRetorno().Add();
    item.GNRE = testing::GuiaRetornoExemplo();
    item.GNRE.RazaoSocialEmitente = std::string(razao) + " TRANSPORTES";
  }
  ::testing::internal::CaptureStderr();
  gnre->GuiasRetorno().Imprimir();
  const std::string saida = ::testing::internal::GetCapturedStderr();
  platform::SetCurrentUi(nullptr);

  std::vector<std::string> pdfs;
  for (const platform::RecordedInteraction& i : ui.Interactions())
    if (i.what == platform::Interaction::Preview) pdfs.push_back(i.answer);
  ASSERT_EQ(pdfs.size(), 2u);
  EXPECT_EQ(saida, "[ui] preview: " + pdfs[0] + "\n[ui] preview: " + pdfs[1] + "\n");
  const std::vector<const char*> razoes = {"PRIMEIRA", "SEGUNDA"};
  for (std::size_t n = 0; n < pdfs.size(); ++n) {
    SCOPED_TRACE(pdfs[n]);
    EXPECT_EQ(std::filesystem::path(pdfs[n]).parent_path(), std::filesystem::path(previas.Path()));
    const auto palavras = ReadPdfWords(pdfs[n]);
    EXPECT_NE(FindWord(palavras, razoes[n]), nullptr);
    EXPECT_EQ(FindWord(palavras, razoes[1 - n]), nullptr);
    // The guide itself: its title, control number and the three copies.
    EXPECT_NE(FindWord(palavras, "GNRE"), nullptr);
    EXPECT_NE(FindWord(palavras, "1234567890123456"), nullptr);
    for (const char* via : {"Banco", "Contribuinte", "Contribuinte/Fisco"})
      EXPECT_NE(FindWord(palavras, via), nullptr) << via;
  }
}

}  // namespace
}  // namespace quenlo
