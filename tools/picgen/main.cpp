// Renders the three prayer pictures and the window icon into assets/.
// Usage: picgen DATA_DIR OUT_DIR
#include "icowriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& message) {
    throw Failure(message.toStdString());
}

// A requested typeface, checked to be the one Qt really uses: a missing font
// must stop the generator, never fall back to a look-alike.
QFont requireFont(const QString& family, const QString& package, bool bold,
                  QFont::HintingPreference hinting) {
    const QString style = bold ? QStringLiteral("Bold") : QString();
    if (!QFontDatabase::families().contains(family) ||
        (bold && !QFontDatabase::styles(family).contains(style)))
        fail(QStringLiteral("\"%1%2\" yazı tipi bulunamadı; %3 paketini kurun "
                            "(./tools/install-deps.sh).")
                 .arg(family, bold ? QStringLiteral(" Bold") : QString(), package));
    QFont font(family);
    font.setBold(bold);
    font.setHintingPreference(hinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    const QFontInfo info(font);
    if (info.family() != family || info.bold() != bold)
        fail(QStringLiteral("\"%1\" istendi, ama \"%2\" bulundu; %3 paketini kurun.")
                 .arg(family, info.family(), package));
    return font;
}

QFont sized(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

// Every character must come from the font itself (no merging from others).
void requireGlyphs(const QFont& font, const QString& text) {
    const QRawFont raw = QRawFont::fromFont(sized(font, 20));
    if (raw.familyName() != font.family())
        fail(QStringLiteral("\"%1\" yazı tipi yüklenemedi.").arg(font.family()));
    for (const char32_t c : text.toUcs4()) {
        if (!raw.supportsCharacter(c))
            fail(QStringLiteral("\"%1\" yazı tipinde U+%2 karakteri yok.")
                     .arg(font.family())
                     .arg(quint32(c), 4, 16, QLatin1Char('0')));
    }
}

QStringList readLines(const QString& dir, const QString& name, int expected) {
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 okunamadı: %2").arg(f.fileName(), f.errorString()));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() != expected)
        fail(QStringLiteral("%1: %2 satır bekleniyordu, %3 satır var.")
                 .arg(f.fileName())
                 .arg(expected)
                 .arg(lines.size()));
    return lines;
}

// Bounding box of everything that is not white.
QRect inkBounds(const QImage& img) {
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qRed(row[x]) < 250 || qGreen(row[x]) < 250 || qBlue(row[x]) < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage whiteImage(int w, int h, int scale = 1) {
    QImage img(w * scale, h * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    // 96 dpi times the scale, fixed so the files never vary.
    img.setDotsPerMeterX(3780 * scale);
    img.setDotsPerMeterY(3780 * scale);
    return img;
}

// A picture at its own size and at twice that size, for screens of twice the
// density.
struct Picture {
    QImage normal;
    QImage doubled;
};

// The same drawing at 1x and, through a painter scaled by two, at 2x: the
// same layout, every glyph and ring rasterised again at the finer size.
Picture paintTwice(int w, int h, const std::function<void(QPainter&)>& paint) {
    Picture picture;
    for (const int scale : {1, 2}) {
        QImage img = whiteImage(w, h, scale);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        paint(p);
        p.end();
        (scale == 1 ? picture.normal : picture.doubled) = img;
    }
    return picture;
}

// One line of text, laid out once; drawn at an integer offset so that its
// measured ink and its final pixels are the same.
class TextLine {
  public:
    TextLine(const QString& text, const QFont& font, Qt::LayoutDirection dir,
             const QList<QTextLayout::FormatRange>& formats = {})
        : m_layout(std::make_unique<QTextLayout>(text, font)) {
        QTextOption option;
        option.setTextDirection(dir);
        option.setAlignment(dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        m_layout->setTextOption(option);
        m_layout->setFormats(formats);
        m_layout->beginLayout();
        QTextLine line = m_layout->createLine();
        line.setLineWidth(kWidth);
        line.setPosition(QPointF(0, 0));
        m_layout->endLayout();
    }

    // Ring marks, drawn by hand so that every one is the same small circle.
    void setRings(const QList<int>& positions, qreal radius, qreal lift, qreal penWidth) {
        m_rings = positions;
        m_ringRadius = radius;
        m_ringLift = lift;
        m_ringPen = penWidth;
    }

    void draw(QPainter& p, QPoint at, const QColor& colour) const {
        p.setPen(colour);
        m_layout->draw(&p, at);
        const QTextLine line = m_layout->lineAt(0);
        const qreal baseline = at.y() + line.ascent();
        for (int i : m_rings) {
            const qreal x1 = line.cursorToX(i), x2 = line.cursorToX(i + 1);
            const QPointF centre(at.x() + (x1 + x2) / 2, baseline - m_ringLift);
            p.setPen(QPen(colour, m_ringPen));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, m_ringRadius, m_ringRadius);
        }
    }

    // Ink rectangle relative to the line's baseline origin.
    QRect ink() const {
        const int margin = 200;
        QImage scratch = whiteImage(kWidth + 2 * margin, 4 * margin);
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QPoint(margin, margin), Qt::black);
        p.end();
        const QRect r = inkBounds(scratch);
        if (r.isNull())
            fail(QStringLiteral("boş satır: %1").arg(m_layout->text()));
        return r.translated(-margin, -margin - qRound(baselineY()));
    }

    qreal baselineY() const { return m_layout->lineAt(0).ascent(); }

    static constexpr int kWidth = 1200;

  private:
    std::unique_ptr<QTextLayout> m_layout;
    QList<int> m_rings;
    qreal m_ringRadius = 0, m_ringLift = 0, m_ringPen = 1;
};

// Baselines for a block of lines with an even pitch, spread over the height
// but for the margins. Every line is given the tallest ascent and deepest
// descent of them all, so the block sits balanced whatever its first and last
// lines hold. Empty when two lines would come closer than minGap pixels.
std::vector<int> stackLines(const std::vector<QRect>& inks, int height, int margin, int minGap) {
    const int n = int(inks.size());
    int top = 0, bottom = 0;
    for (const QRect& r : inks) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    const double first = margin - top;
    const double last = height - 1 - margin - bottom;
    std::vector<int> baselines;
    for (int i = 0; i < n; ++i)
        baselines.push_back(int(std::lround(first + (last - first) * i / std::max(1, n - 1))));
    for (int i = 0; i + 1 < n; ++i) {
        if (baselines[i] + inks[i].bottom() + minGap >= baselines[i + 1] + inks[i + 1].top())
            return {};
    }
    return baselines;
}

int toDrawY(const TextLine& line, int baseline) {
    return baseline - qRound(line.baselineY());
}

// The basmala: one line of Quranic calligraphy with the sin of the first word
// stretched by tatweels, as large as the picture allows.
Picture renderBasmala(const QString& text, const QFont& font) {
    const int W = 366, H = 71, marginX = 10, marginY = 4;
    const QChar sin(0x0633), sukun(0x0652), tatweel(0x0640);
    int at = text.indexOf(sin);
    if (at < 0)
        fail(QStringLiteral("besmelede sin harfi yok"));
    ++at;
    while (at < text.size() && text[at] == sukun)
        ++at;

    for (int px = 64; px >= 20; --px) {
        const QFont f = sized(font, px);
        const QRect plain = TextLine(text, f, Qt::RightToLeft).ink();
        if (plain.height() > H - 2 * marginY)
            continue;
        // The longest stretch that still fits; at least a third of the line.
        for (int n = 40; n >= 1; --n) {
            QString stretched = text;
            stretched.insert(at, QString(n, tatweel));
            TextLine line(stretched, f, Qt::RightToLeft);
            const QRect ink = line.ink();
            if (ink.width() > W - 2 * marginX || ink.height() > H - 2 * marginY)
                continue;
            if ((ink.width() - plain.width()) * 3 < ink.width())
                break;
            std::printf("basmala: %d px, %d tatweels\n", px, n);
            const int x = (W - ink.width()) / 2 - ink.left();
            const int baseline = (H - ink.height()) / 2 - ink.top();
            return paintTwice(W, H, [&](QPainter& p) {
                line.draw(p, QPoint(x, toDrawY(line, baseline)), Qt::black);
            });
        }
    }
    fail(QStringLiteral("besmele 366x71 piksele sığdırılamadı"));
}

// The prayer in Arabic: five centred right-to-left lines, the phrase ends
// marked with small rings, the largest size at which no line touches another.
Picture renderArabic(const QStringList& lines, const QFont& font) {
    const int W = 404, H = 240, marginX = 6, marginY = 4, minGap = 3;
    const QColor ink(0x33, 0x33, 0x33);
    const QChar ring(0x25CB), placeholder(0x00A0);

    for (int px = 40; px >= 12; --px) {
        const QFont f = sized(font, px);
        std::vector<std::unique_ptr<TextLine>> layouts;
        std::vector<QRect> inks;
        bool fits = true;
        for (const QString& source : lines) {
            QString text = source;
            QList<int> rings;
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] == ring) {
                    text[i] = placeholder;
                    rings.append(i);
                }
            }
            auto line = std::make_unique<TextLine>(text, f, Qt::RightToLeft);
            line->setRings(rings, px * 0.15, px * 0.28, std::max(1.0, px * 0.055));
            const QRect r = line->ink();
            if (r.width() > W - 2 * marginX) {
                fits = false;
                break;
            }
            inks.push_back(r);
            layouts.push_back(std::move(line));
        }
        if (!fits)
            continue;
        const std::vector<int> baselines = stackLines(inks, H, marginY, minGap);
        if (baselines.empty())
            continue;

        std::printf("arabic: %d px, pitch %d px\n", px, baselines[1] - baselines[0]);
        return paintTwice(W, H, [&](QPainter& p) {
            for (size_t i = 0; i < layouts.size(); ++i) {
                const int x = (W - inks[i].width()) / 2 - inks[i].left();
                layouts[i]->draw(p, QPoint(x, toDrawY(*layouts[i], baselines[i])), ink);
            }
        });
    }
    fail(QStringLiteral("Arapça metin 404x240 piksele sığdırılamadı"));
}

// "[x]" marks a reading mark: red for ' z h, bold for H Ä Ú.
TextLine* transliterationLine(const QString& source, const QFont& font) {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (int i = 0; i < source.size(); ++i) {
        if (source[i] == QLatin1Char('[') && i + 2 < source.size() &&
            source[i + 2] == QLatin1Char(']')) {
            const QChar mark = source[i + 1];
            QTextCharFormat format;
            if (mark == QLatin1Char('\'') || mark == QLatin1Char('z') || mark == QLatin1Char('h')) {
                format.setForeground(QColor(0xe0, 0, 0));
                // A hairline apostrophe loses its red to the JPEG's half
                // resolution colour; a heavier one keeps it.
                if (mark == QLatin1Char('\''))
                    format.setFontWeight(QFont::Bold);
            } else if (QStringLiteral("HÄÚ").contains(mark))
                format.setFontWeight(QFont::Bold);
            else
                fail(QStringLiteral("bilinmeyen okuma işareti: [%1]").arg(mark));
            formats.append({int(text.size()), 1, format});
            text += mark;
            i += 2;
        } else {
            text += source[i];
        }
    }
    return new TextLine(text, font, Qt::LeftToRight, formats);
}

// The prayer in Latin letters: seven left-aligned lines, the block centred,
// the longest line filling the width but for a small margin.
Picture renderTransliteration(const QStringList& lines, const QFont& font) {
    const int W = 384, H = 173, marginX = 3, marginY = 3, minGap = 2;
    for (int px = 24; px >= 9; --px) {
        const QFont f = sized(font, px);
        std::vector<std::unique_ptr<TextLine>> layouts;
        std::vector<QRect> inks;
        int left = INT_MAX, right = INT_MIN;
        for (const QString& source : lines) {
            layouts.emplace_back(transliterationLine(source, f));
            inks.push_back(layouts.back()->ink());
            left = std::min(left, inks.back().left());
            right = std::max(right, inks.back().right());
        }
        if (right - left + 1 > W - 2 * marginX)
            continue;
        const std::vector<int> baselines = stackLines(inks, H, marginY, minGap);
        if (baselines.empty())
            continue;
        std::printf("transliteration: %d px, longest line %d px\n", px, right - left + 1);
        const int x = (W - (right - left + 1)) / 2 - left;
        return paintTwice(W, H, [&](QPainter& p) {
            for (size_t i = 0; i < layouts.size(); ++i)
                layouts[i]->draw(p, QPoint(x, toDrawY(*layouts[i], baselines[i])), Qt::black);
        });
    }
    fail(QStringLiteral("Latin harfli metin 384x173 piksele sığdırılamadı"));
}

// Separable box blur of the alpha channel, edges clamped.
QImage blurAlpha(const QImage& src, int radius) {
    if (radius <= 0)
        return src;
    QImage a = src.convertToFormat(QImage::Format_Alpha8);
    const int w = a.width(), h = a.height();
    auto pass = [&](bool horizontal) {
        QImage out = a;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    const int yy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    sum += a.constScanLine(yy)[xx];
                }
                out.scanLine(y)[x] = uchar(sum / (2 * radius + 1));
            }
        }
        a = out;
    };
    pass(true);
    pass(false);
    return a;
}

// Ink box of one digit 4 drawn at the origin.
QRect digitInk(const QFont& f) {
    QImage scratch = whiteImage(400, 400);
    QPainter p(&scratch);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPoint(100, 300), QStringLiteral("4"));
    p.end();
    return inkBounds(scratch).translated(-100, -300);
}

// The window icon at one size: four bold serif 4s in two rows of two, shaded
// from dark to bright red over a soft grey shadow. Each size is set at its own
// pixel size with full hinting, so 16x16 stays sharp. From 48 up the shadow,
// its blur and the margin grow with the size, so every size looks alike.
QImage renderIcon(int S, const QFont& font) {
    const int cell = S / 2;
    const int shadow = S >= 48 ? S / 24 : 1;
    const int blur = S >= 48 ? S / 48 : 0;
    const int margin = S >= 48 ? S / 48 : S >= 32 ? 1 : 0;
    const int boxW = cell - margin - shadow, boxH = cell - margin - shadow;

    QFont f = font;
    // At 16x16 a digit is 7 pixels tall: hinted black-and-white pixels read
    // as a 4, antialiased ones as a smudge.
    if (S < 32)
        f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::NoAntialias));
    int px = S;
    for (; px > 4; --px) {
        f.setPixelSize(px);
        f.setStretch(100);
        if (digitInk(f).height() <= boxH)
            break;
    }
    // Widen the digit until it fills its cell, so the four fill the icon.
    int stretch = 100;
    for (int s = 100; s <= 200; s += 2) {
        f.setStretch(s);
        if (digitInk(f).width() > boxW)
            break;
        stretch = s;
    }
    f.setStretch(stretch);
    const QRect ink = digitInk(f);
    std::printf("icon %dx%d: digits %d px, stretch %d%%, %dx%d\n", S, S, px, stretch, ink.width(),
                ink.height());

    QImage shadowMask(S, S, QImage::Format_ARGB32_Premultiplied);
    shadowMask.fill(Qt::transparent);
    {
        QPainter p(&shadowMask);
        QFont soft = f; // the shadow stays soft at every size
        soft.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
        p.setFont(soft);
        p.setPen(Qt::black);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawText(QPoint(col * cell + margin + shadow - ink.left(),
                                  row * cell + margin + shadow - ink.top()),
                           QStringLiteral("4"));
    }
    const QImage shadowAlpha = blurAlpha(shadowMask, blur);

    QImage img = whiteImage(S, S);
    for (int y = 0; y < S; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < S; ++x) {
            const int a = shadowAlpha.constScanLine(y)[x] * 55 / 100;
            const int v = 255 - (255 - 110) * a / 255;
            row[x] = qRgb(v, v, v);
        }
    }
    QPainter p(&img);
    p.setFont(f);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const int x = col * cell + margin - ink.left();
            const int y = row * cell + margin - ink.top();
            QLinearGradient shade(0, y + ink.top(), 0, y + ink.bottom());
            shade.setColorAt(0, QColor(0x80, 0x00, 0x00));
            shade.setColorAt(1, QColor(0xf0, 0x20, 0x10));
            p.setPen(QPen(QBrush(shade), 1));
            p.drawText(QPoint(x, y), QStringLiteral("4"));
        }
    }
    p.end();
    return img;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        fail(QStringLiteral("%1 yazılamadı: %2").arg(path, f.errorString()));
}

// Baseline JFIF, 4:2:0 (libjpeg's defaults through Qt's writer); high quality
// so that thin strokes and the red marks stay clean.
QByteArray writeJpeg(const QString& path, const QImage& img) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        writer.setOptimizedWrite(false);
        writer.setProgressiveScanWrite(false);
        if (!writer.write(img))
            fail(QStringLiteral("%1 için JPEG yazılamadı: %2").arg(path, writer.errorString()));
    }
    writeFile(path, bytes);
    return bytes;
}

bool isOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

void writeImage(const QString& path, const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        fail(QStringLiteral("%1 yazılamadı: %2").arg(path, writer.errorString()));
    writeFile(path, bytes);
}

// An image as the program shows it, decoded once here, as a binary PPM: the
// program shows it from its resources as it lies, with no decoder and no
// copy at start.
void writeDecoded(const QString& path, const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        fail(QStringLiteral("%1 için resim çözülemedi").arg(path));
    writeImage(path, rgb, "ppm");
}

} // namespace

int main(int argc, char** argv) {
    // Rendering needs no display, and must not depend on one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "Kullanım: picgen VERİ_KLASÖRÜ ÇIKTI_KLASÖRÜ\n");
        return 2;
    }
    const QString dataDir = args[1], outDir = args[2];
    try {
        const QStringList basmala = readLines(dataDir, QStringLiteral("basmala.txt"), 1);
        const QStringList arabic = readLines(dataDir, QStringLiteral("arabic.txt"), 5);
        const QStringList latin = readLines(dataDir, QStringLiteral("transliteration.txt"), 7);

        const QString amiri = QStringLiteral("fonts-hosny-amiri");
        const QFont quran =
            requireFont(QStringLiteral("Amiri Quran"), amiri, false, QFont::PreferNoHinting);
        const QFont naskh =
            requireFont(QStringLiteral("Amiri"), amiri, false, QFont::PreferNoHinting);
        const QString liberation = QStringLiteral("fonts-liberation");
        // Vertical hinting only: crisp lines, widths that grow evenly with size.
        const QFont sans = requireFont(QStringLiteral("Liberation Sans"), liberation, false,
                                       QFont::PreferVerticalHinting);
        requireFont(QStringLiteral("Liberation Sans"), liberation, true,
                    QFont::PreferVerticalHinting);
        const QFont serifBold =
            requireFont(QStringLiteral("DejaVu Serif"), QStringLiteral("fonts-dejavu-core"), true,
                        QFont::PreferFullHinting);

        requireGlyphs(quran, basmala.join(QString()) + QChar(0x0640));
        requireGlyphs(naskh, arabic.join(QString()).remove(QChar(0x25CB)) + QChar(0x00A0));
        requireGlyphs(sans, latin.join(QString()));
        requireGlyphs(serifBold, QStringLiteral("4"));

        const QDir out(outDir);
        const auto writePicture = [&](const QString& name, const Picture& picture) {
            const QByteArray jpeg =
                writeJpeg(out.filePath(name + QStringLiteral(".jpg")), picture.normal);
            writeDecoded(out.filePath(name + QStringLiteral(".ppm")),
                         QImage::fromData(jpeg, "jpeg"));
            writeJpeg(out.filePath(name + QStringLiteral("@2x.jpg")), picture.doubled);
        };
        writePicture(QStringLiteral("basmala"), renderBasmala(basmala[0], quran));
        writePicture(QStringLiteral("arabic"), renderArabic(arabic, naskh));
        writePicture(QStringLiteral("transliteration"), renderTransliteration(latin, sans));

        QString error;
        const QByteArray ico = picgen::icoFile({{renderIcon(48, serifBold), 24},
                                                {renderIcon(32, serifBold), 24},
                                                {renderIcon(16, serifBold), 8}},
                                               &error);
        if (ico.isEmpty())
            fail(error);
        writeFile(out.filePath(QStringLiteral("icon.ico")), ico);

        // The ICO's own three images, as read back from it, for the window
        // icon (all opaque): an ICO would load an image plugin at start.
        {
            QBuffer buffer(const_cast<QByteArray*>(&ico));
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "ico");
            for (int i = 0; i < reader.imageCount(); ++i) {
                if (!reader.jumpToImage(i))
                    fail(QStringLiteral("icon.ico okunamadı"));
                const QImage image = reader.read();
                if (image.isNull())
                    fail(QStringLiteral("icon.ico okunamadı: %1").arg(reader.errorString()));
                if (!isOpaque(image))
                    fail(QStringLiteral("icon.ico saydam: PPM saydamlık taşımaz"));
                writeDecoded(out.filePath(QStringLiteral("icon-%1.ppm").arg(image.width())), image);
            }
        }
        // The larger sizes a desktop asks for, beside the ICO: plain RGB PNGs.
        for (const int size : {64, 128, 256})
            writeImage(out.filePath(QStringLiteral("icon-%1.png").arg(size)),
                       renderIcon(size, serifBold), "png");
    } catch (const Failure& e) {
        std::fprintf(stderr, "picgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
