/*
 * Configures the ERP button from a table of predefined kinds indexed by the enum:
 * SetKindPersonalizado resets the layout fields, then applies the kind's caption, hint, glyph side
 * and embedded PNG glyph. Hand-set captions and hints use the same internal setters but return the
 * kind to eCustom. A cancel button puts an event filter on its top-level window, rechosen on
 * parent changes, so Escape pressed there clicks it.
 */
#include "app/te_bit_btn2.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QWidget>
#include <exception>

#include "dfe/embedded_resources.h"
#include "platform/error.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

struct Tipo {
  const char* recurso;  // null: no glyph
  const char* caption;  // null: not set
  const char* hint;     // null: not set
  bool glyphAEsquerda;
};

// Indexed by TKindPersonalizado.
constexpr Tipo kTipos[] = {
    {nullptr, nullptr, nullptr, false},  // eCustom
    {"eIncluir2", "&Incluir", "Inclui um novo registro.", true},
    {"eAlterar2", "&Alterar", "Altera o registro selecionado.", true},
    {"eCancelar2", "Ca&ncelar", "Cancela a inclusão ou alterações.", true},
    {"eGravar2", "&Gravar", "Grava o registro atual.", true},
    {"eExcluir2", "&Excluir", "Exclui o registro selecionado.", true},
    {"ePrimeiro2", "P&rimeiro", "Posiciona no primeiro registro.", true},
    {"eAnterior2", "Anteri&or", "Posiciona no registro anterior.", true},
    {"eProximo2", "&Próximo", "Posiciona no próximo registro.", true},
    {"eUltimo2", "&Último", "Posiciona no último registro.", true},
    {"ePesquisar2", nullptr, nullptr, true},  // ePesquisar
    {"ePesquisarN", nullptr, nullptr, true},  // ePesquisar2
    {"eAtualizar2", "A&tualizar", "Atualiza a tabela.", true},
    {"eFechar2", "&Fechar", "Fecha o formulário atual.", true},
    {"eVoltar2", "&Voltar", "Fecha o formulário atual.", true},
    {"eConfirma2", "&Confirmar", "Confirma a seleção.", true},
    {"eSair2", "Sair", "Fecha o formulário atual.", false},
    {"eImprimir2", "Im&primir", "Imprimir.", true},
    {"eVisualiza2", "&Visualizar", "Visualiza o relatório.", true},
    {"ePreview2", "&Visualizar", "Visualiza o relatório.", true},
    {"eGrafico2", "&Grafico", "Visualiza o Grafico.", true},
    {"eCONFIG_IMPRESSORA2", nullptr, "Seleciona a Impressora.", true},  // ePrintSetup
    {"eCALCULADORA2", "&Calculadora", "Calculadora", false},
    {"eCALC_FITA2", "&Calculadora", "Calculadora", false},
    {"eCD2", nullptr, nullptr, false},
    {"eNovo2", "&Novo", "Inclui um novo registro.", false},
};
// Keeps the table in step with the enum: a kind added without a row stops the build.
static_assert(std::size(kTipos) == eNovo + 1);

QPixmap CarregarPng(const char* recurso) {
  const std::string bytes = LoadEmbeddedResource(recurso);
  QPixmap imagem;
  if (!imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                           static_cast<uint>(bytes.size()), "PNG"))
    throw platform::Exception(std::string("Imagem PNG inválida: ") + recurso);
  return imagem;
}

}  // namespace

TeBitBtn2::TeBitBtn2(QWidget* owner) : QPushButton(owner) { resize(92, 46); }

TeBitBtn2::~TeBitBtn2() {
  // The QPointer is null once the watched window is gone, so the filter is removed only from a
  // living window.
  if (fJanelaVigiada) fJanelaVigiada->removeEventFilter(this);
}

void TeBitBtn2::SetKindPersonalizado(TKindPersonalizado kind) {
  fKindPersonalizado = kind;
  fNumGlyphs = 1;
  fModalResult = 0;
  QFont fonte = font();
  fonte.setPointSize(10);
  setFont(fonte);
  // Unlike the constructor's spacing of 4, every kind, eCustom included, leaves spacing and margin
  // at -1.
  fSpacing = -1;
  fMargin = -1;
  if (kind == eCustom) {
    update();
    return;
  }

  const Tipo& tipo = kTipos[kind];
  // Only ever sets the flag; a kind whose row says false keeps the previous value.
  if (tipo.glyphAEsquerda) fGlyphAEsquerda = true;
  // Rows with a null caption or hint keep what the button already shows; the internal setters keep
  // the kind just set from turning back into eCustom.
  if (tipo.caption) SetCaptionInterno(tipo.caption);
  if (tipo.hint) SetHintInterno(tipo.hint);
  if (kind == eSair) SetCancel(true);

  if (tipo.recurso) {
    try {
      SetGlyph(CarregarPng(tipo.recurso));
    } catch (const std::exception& e) {
      platform::CurrentUi().Message(std::string("Erro lendo imagem do botão:") + tipo.recurso +
                                        "->" + "\r" + e.what(),
                                    platform::MessageKind::Information);
    }
  }
  update();
}

std::string TeBitBtn2::Caption() const { return text().toStdString(); }

void TeBitBtn2::SetCaption(const std::string& caption) {
  SetCaptionInterno(caption);
  fKindPersonalizado = eCustom;
}

std::string TeBitBtn2::Hint() const { return toolTip().toStdString(); }

void TeBitBtn2::SetHint(const std::string& hint) {
  SetHintInterno(hint);
  fKindPersonalizado = eCustom;
}

void TeBitBtn2::SetCaptionInterno(const std::string& caption) {
  setText(QString::fromStdString(caption));
}

void TeBitBtn2::SetHintInterno(const std::string& hint) {
  setToolTip(QString::fromStdString(hint));
}

void TeBitBtn2::SetGlyph(const QPixmap& glyph) {
  fGlyph = glyph;
  setIcon(QIcon(glyph));
  // A null pixmap clears the icon but leaves the previous icon size.
  if (!glyph.isNull()) setIconSize(glyph.size());
}

void TeBitBtn2::SetCancel(bool cancel) {
  fCancel = cancel;
  VigiarJanela();
}

void TeBitBtn2::VigiarJanela() {
  // A button without a parent is its own window and watches nothing; clearing Cancel likewise
  // gives null and drops the filter.
  QWidget* janela = fCancel ? window() : nullptr;
  if (janela == this) janela = nullptr;
  // Nothing changes for the same window, so repeated calls never install the filter twice.
  if (janela == fJanelaVigiada) return;
  if (fJanelaVigiada) fJanelaVigiada->removeEventFilter(this);
  fJanelaVigiada = janela;
  if (janela) janela->installEventFilter(this);
}

bool TeBitBtn2::event(QEvent* event) {
  // Reparenting can move the button into another window, so the watched one is chosen again.
  if (event->type() == QEvent::ParentChange) VigiarJanela();
  return QPushButton::event(event);
}

// Key presses nobody in the window took reach the window itself.
bool TeBitBtn2::eventFilter(QObject* watched, QEvent* event) {
  if (fCancel && watched == fJanelaVigiada && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible() && isEnabled()) {
    click();
    return true;
  }
  return QPushButton::eventFilter(watched, event);
}

}  // namespace quenlo
