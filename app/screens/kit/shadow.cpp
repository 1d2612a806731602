/*
 * Renders a path's shadow off screen and then draws the result. The path is filled in black with a
 * margin around it, its alpha is blurred in place, and a second image turns that alpha into the
 * shadow's colour. Only alpha carries the shape from step to step, so the colour and its opacity
 * enter last.
 */
#include "shadow.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace {

// A Gaussian blur of the alpha channel, along rows and then along columns. The blur radius is
// taken as twice the standard deviation, as style sheets do.
void blur(QImage& image, qreal radius) {
    const qreal sigma = radius / 2;
    const int reach = int(std::ceil(sigma * 3));
    std::vector<qreal> kernel(2 * reach + 1);
    qreal sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        kernel[i + reach] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[i + reach];
    }
    // Weights that sum to 1 leave the alpha inside a solid area as it was, so only the edges
    // soften.
    for (qreal& k : kernel) {
        k /= sum;
    }
    const int w = image.width();
    const int h = image.height();
    std::vector<qreal> alpha(size_t(w) * h), pass(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            alpha[size_t(y) * w + x] = qAlpha(line[x]);
        }
    }
    // Source and target must be separate buffers: in place, later pixels would read neighbours
    // already blurred. Samples past the image's edge count as transparent.
    const auto run = [&](const std::vector<qreal>& from, std::vector<qreal>& to, bool across) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                qreal total = 0;
                for (int i = -reach; i <= reach; ++i) {
                    const int sx = across ? x + i : x;
                    const int sy = across ? y : y + i;
                    if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                        total += from[size_t(sy) * w + sx] * kernel[i + reach];
                    }
                }
                to[size_t(y) * w + x] = total;
            }
        }
    };
    run(alpha, pass, true);
    run(pass, alpha, false);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] = qRgba(0, 0, 0, qBound(0, qRound(alpha[size_t(y) * w + x]), 255));
        }
    }
}

}  // namespace

void paintShadow(QPainter& painter, const QPainterPath& path, const QColor& colour, qreal radius,
                 QPointF offset) {
    // Has to hold the blur's spread, which is 1.5 times the radius rounded up: at radius 2 the
    // margin is 5 and the reach 3.
    const int margin = int(std::ceil(radius * 2)) + 1;
    const QRectF bounds = path.boundingRect();
    // Whole pixels, so that the path keeps its fractional position inside the image.
    const QPoint origin(int(std::floor(bounds.left())) - margin, int(std::floor(bounds.top())) - margin);
    QImage image(int(std::ceil(bounds.width())) + 2 * margin + 1,
                 int(std::ceil(bounds.height())) + 2 * margin + 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter shape(&image);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.setPen(Qt::NoPen);
        shape.setBrush(Qt::black);
        shape.drawPath(path.translated(-origin));
    }
    blur(image, radius);
    // Tint: the blurred alpha, in the shadow's colour and opacity.
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tint(&tinted);
        tint.drawImage(0, 0, image);
        // Keeps the fill only where the image has alpha and multiplies the two: a solid 255 under
        // a colour of opacity 0.08 ends near 20.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
    }
    painter.drawImage(QPointF(origin) + offset, tinted);
}
