// SPDX-License-Identifier: MIT
#include "gui/svg_icon.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace korv {

namespace {

// The strokes of the images and what they become on a dark background.
constexpr struct {
  const char* light;
  const char* dark;
} kDarkStrokes[] = {
    {"#2b4a6f", "#9cc3ee"},
    {"#33475b", "#c3d2e0"},
    {"#1b3049", "#d2e2f4"},
};

// Keeps only the resource path and no rendered image, so each paint reads and renders the SVG
// again and a palette change shows at the next repaint.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QString resource) : resource_(std::move(resource)) {}

  QIconEngine* clone() const override { return new SvgIconEngine(resource_); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    QSvgRenderer r(Source());
    // An unreadable or invalid SVG gives an empty size here, which scaledPixmap turns into a null
    // pixmap.
    if (!r.isValid()) return QSize();
    // The drawing's proportions win over the requested box: a 32x16 drawing asked for at 64x64
    // gives 64x32.
    return r.defaultSize().scaled(size, Qt::KeepAspectRatio);
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Renders in device pixels: a 24x24 rect at ratio 1.5 asks for 36x36.
    QPixmap pm = scaledPixmap(rect.size() * dpr, mode, state, dpr);
    painter->drawPixmap(rect, pm);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` is in device pixels already; `scale` is the screen's.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    QSvgRenderer renderer(Source());
    const QSize device = actualSize(size, mode, state);
    if (device.isEmpty()) return QPixmap();
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show through wherever the drawing is
    // transparent.
    image.fill(Qt::transparent);
    {
      // Scoped so that painting has ended before the image is converted.
      QPainter p(&image);
      renderer.render(&p);
    }
    QPixmap pm = QPixmap::fromImage(image);
    // Disabled and selected looks are derived from the normal rendering by the style.
    if (mode != QIcon::Normal && mode != QIcon::Active) {
      QStyleOption opt;
      opt.palette = QApplication::palette();
      pm = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
    }
    // Set last, since the style may have returned a different pixmap.
    pm.setDevicePixelRatio(scale);
    return pm;
  }

 private:
  QByteArray Source() const {
    QFile file(resource_);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    QByteArray svg = file.readAll();
    if (DarkPalette()) {
      // No replacement colour is itself a light stroke, so the order of the pairs does not matter.
      for (const auto& s : kDarkStrokes) svg.replace(s.light, s.dark);
    }
    return svg;
  }

  QString resource_;
};

}  // namespace

// Lightness runs from 0 to 255, so 127 counts as dark and 128 does not.
bool DarkPalette() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

QIcon SvgIcon(const QString& resource) { return QIcon(new SvgIconEngine(resource)); }

}  // namespace korv
