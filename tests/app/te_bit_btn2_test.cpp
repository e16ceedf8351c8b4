// The predefined buttons: captions, hints, glyphs from the program's
// resources, the missing-glyph report and the Escape of a cancel button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "app/te_bit_btn2.h"
#include "platform/ui/recording_ui.h"

namespace quenlo::testing {
namespace {

// Fixture that gives each test a recording UI, a parent window and one button created as a child
// of that window. Members are built in declaration order, so `janela` exists before `botao` is
// given it as parent, and the window deletes the button when the fixture is destroyed.
class BotaoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The test program usually has its QApplication already.
    static std::unique_ptr<QApplication> aplicacao;
    // QApplication keeps references to argc and argv for its whole life, so they are statics that
    // outlive the application object rather than locals of this function.
    static int argc = 1;
    static char nome[] = "test_app";
    static char* argv[] = {nome, nullptr};
    if (!QApplication::instance()) aplicacao = std::make_unique<QApplication>(argc, argv);
  }
  void SetUp() override {
    ui.SetEcho(false);
    // Installing the recorder as the current UI lets the tests count and read what the button
    // reports, such as a glyph that cannot be loaded.
    platform::SetCurrentUi(&ui);
  }
  // Cleared so that nothing reaches the recorder after this fixture is destroyed.
  void TearDown() override { platform::SetCurrentUi(nullptr); }

  platform::RecordingUi ui;
  QWidget janela;
  TeBitBtn2* botao = new TeBitBtn2(&janela);
};

TEST_F(BotaoTest, StartsAsACustomButtonOfTheFormsSize) {
  EXPECT_EQ(botao->width(), 92);
  EXPECT_EQ(botao->height(), 46);
  EXPECT_EQ(botao->KindPersonalizado(), eCustom);
  EXPECT_TRUE(botao->Glyph().isNull());
}

// Each case first sets its own caption and hint so the test can tell whether the kind replaced
// them. eFechar replaces both texts, while the two search kinds keep the preset texts and only
// change the glyph, font and layout.
TEST_F(BotaoTest, KindsThisProgramCarriesGetCaptionHintAndGlyph) {
  struct Caso {
    TKindPersonalizado kind;
    std::string caption;
    std::string hint;
  };
  const Caso casos[] = {
      {eFechar, "&Fechar", "Fecha o formulário atual."},
      // The search kinds set no caption or hint of their own.
      {ePesquisar, "Procurar", "Dica anterior"},
      {ePesquisar2, "Procurar", "Dica anterior"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.caption);
    // A fresh button for each case, so the state left by one kind cannot hide what the next one
    // does.
    TeBitBtn2 b(&janela);
    b.SetCaption("Procurar");
    b.SetHint("Dica anterior");
    b.SetKindPersonalizado(caso.kind);
    EXPECT_EQ(b.KindPersonalizado(), caso.kind);
    EXPECT_EQ(b.Caption(), caso.caption);
    EXPECT_EQ(b.Hint(), caso.hint);
    EXPECT_FALSE(b.Glyph().isNull());
    EXPECT_EQ(b.Glyph().width(), 24);
    EXPECT_TRUE(b.GlyphAEsquerda());
    EXPECT_EQ(b.font().pointSize(), 10);
    EXPECT_EQ(b.Spacing(), -1);
    EXPECT_EQ(b.Margin(), -1);
    EXPECT_FALSE(b.Cancel());
  }
  // An empty recorder shows that none of the three kinds reported a glyph it could not load.
  EXPECT_TRUE(ui.Interactions().empty());
}

// The glyph lookup for eIncluir fails, yet its caption and hint are still applied. The failure
// arrives as exactly one Information message that carries the resource name.
TEST_F(BotaoTest, AMissingGlyphIsReportedAndTheTextsStay) {
  botao->SetKindPersonalizado(eIncluir);
  EXPECT_EQ(botao->KindPersonalizado(), eIncluir);
  EXPECT_EQ(botao->Caption(), "&Incluir");
  EXPECT_EQ(botao->Hint(), "Inclui um novo registro.");
  EXPECT_TRUE(botao->Glyph().isNull());
  ASSERT_EQ(ui.Interactions().size(), 1u);
  EXPECT_EQ(ui.Interactions()[0].kind, platform::MessageKind::Information);
  EXPECT_EQ(ui.Interactions()[0].text,
            "Erro lendo imagem do botão:eIncluir2->\rRecurso não encontrado: eIncluir2");
}

TEST_F(BotaoTest, HandSetTextsMakeTheButtonCustomAndKeepTheGlyph) {
  botao->SetKindPersonalizado(eFechar);
  // The pixmap's cache key identifies it, so an equal key after the caption change shows that the
  // glyph was left untouched.
  const qint64 glyph = botao->Glyph().cacheKey();
  botao->SetCaption("&Consultar");
  EXPECT_EQ(botao->KindPersonalizado(), eCustom);
  EXPECT_EQ(botao->Glyph().cacheKey(), glyph);

  // eFechar is chosen again before each hand edit so that the switch back to eCustom can be
  // observed once more.
  botao->SetKindPersonalizado(eFechar);
  botao->SetHint("Outra dica");
  EXPECT_EQ(botao->KindPersonalizado(), eCustom);
  EXPECT_EQ(botao->Caption(), "&Fechar");

  // Choosing eCustom itself leaves texts and glyph as they are.
  botao->SetKindPersonalizado(eFechar);
  botao->SetKindPersonalizado(eCustom);
  EXPECT_EQ(botao->Caption(), "&Fechar");
  EXPECT_EQ(botao->Hint(), "Fecha o formulário atual.");
  EXPECT_FALSE(botao->Glyph().isNull());
}

// Escape is sent to a line edit inside the window. The eFechar button is not a cancel button and
// is never clicked. Once `botao` is eSair, Escape clicks it but Return does not, and a disabled
// button is not clicked.
TEST_F(BotaoTest, EscapeInTheWindowPressesTheExitButtonOnly) {
  auto* campo = new QLineEdit(&janela);
  int sair = 0, fechar = 0;
  auto* botaoFechar = new TeBitBtn2(&janela);
  botaoFechar->SetKindPersonalizado(eFechar);
  QObject::connect(botaoFechar, &QPushButton::clicked, [&] { ++fechar; });
  janela.show();

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(campo, &escape);
  EXPECT_EQ(fechar, 0);

  botao->SetKindPersonalizado(eSair);  // its glyph is not carried: reported
  QObject::connect(botao, &QPushButton::clicked, [&] { ++sair; });
  // The Cancel flag comes from the eSair kind. It is what makes the window's Escape press this
  // button.
  EXPECT_TRUE(botao->Cancel());
  EXPECT_EQ(botao->Caption(), "Sair");
  EXPECT_FALSE(botao->GlyphAEsquerda());
  QKeyEvent escape2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(campo, &escape2);
  EXPECT_EQ(sair, 1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(campo, &enter);
  EXPECT_EQ(sair, 1);
  EXPECT_EQ(fechar, 0);

  // A disabled exit button is not pressed.
  botao->setEnabled(false);
  QKeyEvent escape3(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(campo, &escape3);
  EXPECT_EQ(sair, 1);
}

// After reparenting, Escape sent to the old window clicks nothing, and Escape sent to the new
// window clicks the button once.
TEST_F(BotaoTest, ACancelButtonFollowsItsNewWindow) {
  botao->SetKindPersonalizado(eSair);
  int sair = 0;
  QObject::connect(botao, &QPushButton::clicked, [&] { ++sair; });
  QWidget outra;
  botao->setParent(&outra);
  botao->show();
  outra.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&janela, &escape);
  EXPECT_EQ(sair, 0);
  QApplication::sendEvent(&outra, &escape);
  EXPECT_EQ(sair, 1);
  // The button is handed back before `outra` goes out of scope, so the fixture's window stays its
  // owner and it is not deleted together with `outra`.
  botao->setParent(&janela);
}

}  // namespace
}  // namespace quenlo::testing
