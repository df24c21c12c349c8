// Draws the program's artwork into a folder: the logo
// "QVN-Logo-V2-transparency.png" (1200 by 428, shown at 600 by 214), the
// window icon "QVN-windows-icon-16x16.ico" and the desktop icons
// "icons/quorvane-pellinor-{16,48,256}.png", all on a transparent
// background.
//
//   QT_QPA_PLATFORM=offscreen pellinor-draw-assets assets/
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor ink(0x1F, 0x4E, 0x5F);
const QColor leaf(0x4C, 0x9A, 0x6A);
const QColor paper(0xF4, 0xF1, 0xE8);

// A stack of organizer pages with a check mark: the program's mark.
void draw_mark(QPainter& p, const QRectF& box) {
    const double w = box.width();
    const double h = box.height();
    // Goes from the back page to the front one, so that page 0 is painted last and covers the
    // others.
    for (int i = 2; i >= 0; --i) {
        // In a 100 by 100 box the front page starts at (12, 18) and the rearmost at (28, 4), each
        // 62 by 76, so the pages behind show at the top and right.
        const QRectF page(box.left() + w * (0.12 + 0.08 * i), box.top() + h * (0.18 - 0.07 * i), w * 0.62,
                          h * 0.76);
        // The floor keeps the outline visible in small icons: at 16 pixels 3.5% is 0.56, so 1 is
        // used, while the logo's 340 gives 11.9.
        p.setPen(QPen(ink, std::max(1.0, w * 0.035)));
        p.setBrush(i == 0 ? paper : paper.darker(105 + 5 * i));
        p.drawRoundedRect(page, w * 0.05, w * 0.05);
    }
    QPainterPath tick;
    tick.moveTo(box.left() + w * 0.30, box.top() + h * 0.58);
    tick.lineTo(box.left() + w * 0.45, box.top() + h * 0.73);
    tick.lineTo(box.left() + w * 0.78, box.top() + h * 0.32);
    p.setPen(QPen(leaf, std::max(1.5, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the brush of the last page would fill the area between the arms of the tick.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

QImage logo() {
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    QImage image(1200, 428, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw_mark(p, QRectF(30, 44, 340, 340));
    QFont title("DejaVu Sans", 96, QFont::Bold);
    p.setFont(title);
    p.setPen(ink);
    p.drawText(QRectF(400, 70, 780, 150), Qt::AlignLeft | Qt::AlignVCenter, "Quorvane");
    QFont subtitle("DejaVu Sans", 64);
    p.setFont(subtitle);
    p.setPen(leaf);
    p.drawText(QRectF(404, 220, 780, 120), Qt::AlignLeft | Qt::AlignVCenter, "Pellinor");
    return image;
}

QImage icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw_mark(p, QRectF(0, 0, size, size));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Counted after QApplication is built, because that takes the options Qt knows, such as
    // -platform, out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "Usage: pellinor-draw-assets FOLDER\n");
        return 64;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Saving creates no folders, so the target folder must already exist.
    if (!logo().save(folder + "/QVN-Logo-V2-transparency.png", "PNG")) {
        std::fprintf(stderr, "cannot write the logo\n");
        return 1;
    }
    // A writer is used here for its errorString, which gives the reason of a failure.
    QImageWriter writer(folder + "/QVN-windows-icon-16x16.ico", "ico");
    if (!writer.write(icon(16))) {
        std::fprintf(stderr, "cannot write the icon: %s\n", writer.errorString().toLocal8Bit().constData());
        return 1;
    }
    // Succeeds too when the folder is already there; if it cannot be made, the first save below
    // fails and reports it.
    QDir(folder).mkpath("icons");
    for (int size : {16, 48, 256}) {
        if (!icon(size).save(folder + QString("/icons/quorvane-pellinor-%1.png").arg(size), "PNG")) {
            std::fprintf(stderr, "cannot write the %d pixel icon\n", size);
            return 1;
        }
    }
    return 0;
}
