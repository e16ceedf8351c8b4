#pragma once
// TeBitBtn2: the push button of the ERP's forms. KindPersonalizado turns it
// into one of the predefined buttons (include, save, close...) with its
// caption and access key, hint and glyph; setting Caption or Hint by hand
// makes it a custom button again.
//
// Glyphs are PNG images compiled into the program (data/resources/, found by
// name without regard to case). This program carries EFECHAR2, EPESQUISAR2
// and EPESQUISARN only; another kind's glyph is reported as missing in an
// information box and the button keeps its caption and hint.
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <string>

class QWidget;

namespace quenlo {

enum TKindPersonalizado {
  eCustom,
  eIncluir,
  eAlterar,
  eCancelar,
  eGravar,
  eExcluir,
  ePrimeiro,
  eAnterior,
  eProximo,
  eUltimo,
  ePesquisar,
  ePesquisar2,
  eAtualizar,
  eFechar,
  eVoltar,
  eConfirmar,
  eSair,
  eImprimir,
  eVisualiza,
  ePreview,
  eGrafico,
  ePrintSetup,
  eCalculadora,
  eCalcFita,
  eCD,
  eNovo
};

class TeBitBtn2 : public QPushButton {
 public:
  // Width 92, height 46.
  explicit TeBitBtn2(QWidget* owner = nullptr);
  ~TeBitBtn2() override;
  TeBitBtn2(const TeBitBtn2&) = delete;
  TeBitBtn2& operator=(const TeBitBtn2&) = delete;

  TKindPersonalizado KindPersonalizado() const { return fKindPersonalizado; }
  void SetKindPersonalizado(TKindPersonalizado kind);

  // The text with its "&" access key.
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  std::string Hint() const;
  void SetHint(const std::string& hint);

  const QPixmap& Glyph() const { return fGlyph; }
  void SetGlyph(const QPixmap& glyph);

  // Whether the glyph is laid out to the left of the caption.
  bool GlyphAEsquerda() const { return fGlyphAEsquerda; }
  // A cancel button is pressed by Escape anywhere in its window.
  bool Cancel() const { return fCancel; }
  void SetCancel(bool cancel);
  int ModalResult() const { return fModalResult; }
  int NumGlyphs() const { return fNumGlyphs; }
  // -1: the automatic values.
  int Spacing() const { return fSpacing; }
  int Margin() const { return fMargin; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void SetCaptionInterno(const std::string& caption);
  void SetHintInterno(const std::string& hint);
  // Watches the current window for Escape while the button is a cancel one.
  void VigiarJanela();

  TKindPersonalizado fKindPersonalizado = eCustom;
  QPixmap fGlyph;
  bool fGlyphAEsquerda = false;
  bool fCancel = false;
  int fModalResult = 0;
  int fNumGlyphs = 1;
  int fSpacing = 4;
  int fMargin = -1;
  QPointer<QWidget> fJanelaVigiada;
};

}  // namespace quenlo
