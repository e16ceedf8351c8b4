/*
 * Draws the elements of a Page with a QPainter: PaintPage moves the origin by the page's left and
 * top margins and sends each element by its variant type to one Paint overload. Coordinates are
 * report pixels, so the caller must first scale the painter with UseReportPixels for the device's
 * resolution. The painter's state is saved and restored around each page, so the margin shift and
 * the pen, brush, font and hints the overloads set don't carry over to the next page.
 */
#include "platform/report/report_painter.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>

#include <cmath>
#include <variant>

namespace quenlo::platform::report {
namespace {

QRectF ToQt(const Rect& r) { return QRectF(r.left, r.top, r.width, r.height); }

QColor ToQt(const Color& c) { return QColor(c.red, c.green, c.blue); }

QFont ToQt(const Font& f) {
  QFont font(QString::fromStdString(f.family));
  // Rounded to whole pixels, at least 1: 8.6 gives 9 and 0.2 gives 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelHeight))));
  font.setBold(f.bold);
  return font;
}

// Line breaks as the ERP writes them (CR LF or CR) become LF.
QString TextWithLineFeeds(const std::string& text) {
  QString s = QString::fromStdString(text);
  // CR LF is replaced first; the other way round it would become two line feeds.
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s;
}

int AlignFlags(Align align) {
  switch (align) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
  }
  // Left, and any value outside the enum, ends here.
  return Qt::AlignLeft;
}

void Paint(QPainter& painter, const Box& box) {
  QPen pen(Qt::black);
  pen.setWidthF(box.frameWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The frame lies inside the box.
  const double half = box.frameWidth / 2;
  painter.drawRect(ToQt(box.rect).adjusted(half, half, -half, -half));
}

void Paint(QPainter& painter, const Text& text) {
  if (text.text.empty()) return;
  painter.setPen(ToQt(text.color));
  painter.setFont(ToQt(text.font));
  QRectF rect = ToQt(text.rect);
  // A 1e6-pixel height keeps wrapped lines below the given height inside the rectangle;
  // TextDontClip also keeps them from being cut.
  if (text.growsWithText) rect.setHeight(1e6);
  // Text always starts at the top of its rectangle.
  int flags = AlignFlags(text.align) | Qt::AlignTop | Qt::TextDontClip;
  if (text.wordWrap) flags |= Qt::TextWordWrap;
  painter.drawText(rect, flags, TextWithLineFeeds(text.text));
}

void Paint(QPainter& painter, const BarCode& code) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (const Rect& bar : BarRectangles(code)) painter.drawRect(ToQt(bar));
}

void Paint(QPainter& painter, const Image& image) {
  const Bitmap& bitmap = image.bitmap;
  // Nothing is drawn for an empty bitmap or a target without area, which also keeps the scale
  // below from dividing by zero.
  if (bitmap.Empty() || image.rect.width <= 0 || image.rect.height <= 0) return;
  QImage picture(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Rgb c = bitmap.Pixel(x, y);
      picture.setPixel(x, y, qRgb(c.red, c.green, c.blue));
    }
  // The smaller ratio keeps proportions: a 25 by 25 bitmap in a 100 by 50 rectangle is scaled by 2
  // to 50 by 50 and placed 25 pixels from the left.
  const double scale = std::min(image.rect.width / bitmap.Width(),
                                image.rect.height / bitmap.Height());
  const double w = bitmap.Width() * scale;
  const double h = bitmap.Height() * scale;
  const QRectF target(image.rect.left + (image.rect.width - w) / 2,
                      image.rect.top + (image.rect.height - h) / 2, w, h);
  // Without smoothing each module keeps hard edges; the hint stays off until PaintPage restores
  // the painter.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, picture);
}

}  // namespace

void UseReportPixels(QPainter& painter, double dotsPerInch) {
  // A 1200 dpi PDF writer gives 12.5 device dots per report pixel.
  const double scale = dotsPerInch / kPixelsPerInch;
  painter.scale(scale, scale);
}

void PaintPage(QPainter& painter, const Page& page) {
  painter.save();
  // A 6 mm margin is 6 * 96 / 25.4, about 22.7 report pixels.
  painter.translate(MillimetresToPixels(page.marginLeftMm), MillimetresToPixels(page.marginTopMm));
  for (const Element& element : page.elements)
    std::visit([&](const auto& e) { Paint(painter, e); }, element);
  painter.restore();
}

}  // namespace quenlo::platform::report
